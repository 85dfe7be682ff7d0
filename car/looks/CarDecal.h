#pragma once
// CarDecal: a picture painted into the car's body picture before the car is shown: the race
// number, cut out of the car's number-plate sheet, or a sponsor's logo in a shape. Each decal
// fills one rectangle of the body picture that the car's decal layout names:
//
//     car.sample                        decalLayout.sampleLayout
//         decalLayout sampleLayout          number ( left 112, top 142, right 144, bottom 174 )
//         decalNumberPlate numberPlate.tex
//         carDecal
//             number ( type 1 )
//             sponsorFront ( type 2, sponsor blueWave, shape strip )
//
//     CarDecal* decal = GetDecalFactoryMap()->Create(type);   // 1 number, 2 sponsor
//     decal->SetValue(raceNumber);                             // or the sponsor's id
//     decal->Load(carNode, decalNode);
//     decal->Blend(bodyImage, carName);                        // before the picture is uploaded
//
// Layout rectangles count their rows from the top of the picture. A decal that cannot be painted
// (no picture, a number outside 0..15, a rectangle not inside the body picture, a number-plate
// sheet smaller than 4 x 4) logs one line and leaves the body picture as it was. The factory map
// is made at start-up (game/PresentationData) and installed here, where the car finds it.
// Main thread only.

#include "core/RefPtr.h"

#include <map>

class DataNode;
class Image;

class CarDecal {
public:
    static constexpr int kNumberKind = 1;
    static constexpr int kSponsorKind = 2;

    virtual ~CarDecal();
    virtual int GetKind() const = 0;
    // Reads the decal's picture and rectangle from the car's data node and the decal's own node.
    virtual void Load(const DataNode* car, const DataNode* decal) = 0;
    // Paints the decal into base; false after one log line when it cannot.
    virtual bool Blend(Image* base, const char* carName) = 0;

    // The rectangle from "decalLayout.<layout>.<decal name>": "left" (0), "top" (0), "right" (1),
    // "bottom" (1); without that entry the rectangle stays as it was.
    void LoadLayout(const DataNode* car, const DataNode* decal);

    void SetValue(int v) { value = v; }
    int GetValue() const { return value; }
    void SetRect(int l, int t, int w, int h);
    int GetLeft() const { return left; }
    int GetTop() const { return top; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    Image* GetImage() const { return image.Get(); }
    void SetImage(Image* picture);

protected:
    // Resizes a copy of picture to the rectangle and composites it onto base; false (logged) when
    // the rectangle is empty or not inside base.
    bool Paint(Image& base, const Image& picture, const char* carName) const;

    int value = 0;   // the race number 0..15, or the sponsor's id
    int left = 0;    // pixels from the picture's left edge
    int top = 0;     // pixels from the picture's top edge
    int width = 0;   // pixels
    int height = 0;  // pixels
    RefPtr<Image> image;
};

// The race number: one cell of a 4 x 4 number-plate sheet, number 0 at the bottom left, 15 at the
// top right. The sheet is the car data's "decalNumberPlate" in the car's "folder".
class CarNumberDecal : public CarDecal {
public:
    static constexpr int kPlateCells = 4;   // cells across and down
    static constexpr int kNumbers = 16;

    int GetKind() const override { return kNumberKind; }
    void Load(const DataNode* car, const DataNode* decal) override;
    bool Blend(Image* base, const char* carName) override;
};

// A sponsor's logo: "sponsor.<name>.<shape>" names its picture, the shape being the decal node's
// "shape" ("square" when it has none) and the name the ID catalog's for the sponsor id.
class CarSponsorDecal : public CarDecal {
public:
    int GetKind() const override { return kSponsorKind; }
    void Load(const DataNode* car, const DataNode* decal) override;
    bool Blend(Image* base, const char* carName) override;
};

// The decal kinds by type number: 1 the number, 2 a sponsor.
class DecalFactoryMap {
public:
    DecalFactoryMap();
    // A new decal of the kind, owned by the caller; null for a kind without a creator.
    CarDecal* Create(int kind) const;

private:
    std::map<int, CarDecal* (*)()> creators;
};

// A decal picture read from a ".tex" file through the resource manager; null when the file is
// missing or malformed (the reader logs the latter).
Image* LoadDecalImage(const char* path);

// The map the cars use; null until start-up installs one (cars then paint no decals).
void SetDecalFactoryMap(DecalFactoryMap* map);
DecalFactoryMap* GetDecalFactoryMap();
