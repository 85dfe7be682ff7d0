/*
 * Builds the text shown for a part by choosing a string table entry and replacing its placeholders
 * with figures of two cars. Installed part ids are loaded into car data, the data is built into
 * two cars, and their physics parameters feed the values. FillPartDescription writes the value
 * texts and turns the placeholders into %s; FormatPartDescription then checks that no other item
 * is left before the formatter reads its arguments. When a chosen text fails that check, the plain
 * text of the part type takes its place and the result still counts as success.
 */
#include "game/PartDescription.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "car/CarPhysicsParams.h"
#include "car/PartCatalogue.h"
#include "core/DataNode.h"
#include "core/Format.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/CarStatCache.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Watts to metric horsepower.
constexpr double kHorsepowerPerWatt = 0.0013596;
constexpr const char16_t* kInvalidData = u"Invalid data";

void Value(char16_t* out, const char16_t* format, FormatArgs args)
{
    // out must hold kDescriptionValueChars characters, as each row of DescriptionValues does.
    SafeSwprintfArgs(out, kDescriptionValueChars, format, args);
}

// The value text of one letter; false when the letter makes none (%c off an engine).
bool MakeValue(char16_t letter, const DescriptionCar& first, const DescriptionCar& second, int partType, int partId,
               char16_t* out)
{
    const bool upper = letter >= u'A' && letter <= u'Z';
    const CarPhysicsParams& car = *(upper ? second.params : first.params);
    const CarPhysicsParams& a = *first.params;
    const CarPhysicsParams& b = *second.params;
    switch (letter) {
    case u'h':
    case u'H':
        // The cast drops the fraction: 100000 W x 0.0013596 = 135.96 shows as 135.
        Value(out, u"%d", {static_cast<int>(car.GetMaxPower(nullptr) * kHorsepowerPerWatt)});
        return true;
    case u'k':
    case u'K':
        Value(out, u"%d", {static_cast<int>(car.GetMass())});
        return true;
    case u'r':
    case u'R':
        Value(out, u"%d", {static_cast<int>(car.GetMaxRpm())});
        return true;
    case u't':
    case u'T':
        // GetShiftTime is in milliseconds: 250 shows as 0.250.
        Value(out, u"%.3f", {static_cast<double>(car.GetShiftTime()) * 0.001});
        return true;
    case u'd':
    case u'D':
        // A factor of 1.25 shows as 125.
        Value(out, u"%d", {static_cast<int>(100.0f * car.driveRatioFactor)});
        return true;
    case u's':
        // Second minus first, so a loss of grip comes out negative: from 1.00 to 0.95 shows as
        // -5.0.
        Value(out, u"%.1f",
              {static_cast<double>(b.compoundFactor[kCompoundLatFriction] - a.compoundFactor[kCompoundLatFriction]) * 100.0});
        return true;
    case u'a':
        Value(out, u"%.2f", {static_cast<double>(b.aeroCd - a.aeroCd)});
        return true;
    case u'w':
        Value(out, u"%.2f", {static_cast<double>(b.downforceCd - a.downforceCd)});
        return true;
    case u'i': {
        // The base size is looked up only for the inch-up part type. Another type, or a car
        // without cached statistics, gets the invalid-data text, which still counts as a value.
        const CarStat* stat = partType == kPartInchUp ? FindCarStat(first.carId) : nullptr;
        if (!stat) {
            LogError("Failed to get part[PART_INCHUP] data");
            SafeWcscpy(out, kDescriptionValueChars, kInvalidData);
            return true;
        }
        const DataNode* part = FindPartData(first.carId, kPartInchUp, partId);
        // An inchUp of 2 on a base of 17 gives 19; a part without data adds 0.
        Value(out, u"%d", {(part ? part->GetInt("inchUp", 0) : 0) + stat->baseInch});
        return true;
    }
    case u'c': {
        // engine stays null for another part type, an id below 1 or an engine without a name.
        const char* engine = partType == kPartEngine && partId > 0 ? IdCatalog::NameOf("engine", partId) : nullptr;
        if (!engine)
            return false;
        SafeWcscpy(out, kDescriptionValueChars, LookupStringf("car.%s", engine));
        return true;
    }
    case u'p': {
        const char* engine = partType == kPartEngine && partId > 0 ? IdCatalog::NameOf("engine", partId) : nullptr;
        const CarStat* stat = nullptr;
        if (engine) {
            const std::string carName = std::string("car.") + engine;
            // The figures are those of the car the engine is named after, not of either car passed
            // in.
            stat = FindCarStat(IdCatalog::IdOf("car", carName.c_str()));
        }
        if (!stat) {
            LogError("Failed to get part[PART_BREAK] data");
            SafeWcscpy(out, kDescriptionValueChars, kInvalidData);
            return true;
        }
        Value(out, u"%dHP/%dRPM", {static_cast<int>(stat->power), static_cast<int>(stat->rpm)});
        return true;
    }
    default:
        return false;
    }
}

// The plain text of a part type.
void WritePlain(char16_t* out, std::size_t count, const char* typeName)
{
    SafeWcscpy(out, count, LookupStringf("part_%s_desc", typeName));
}

}  // namespace

bool IsDescriptionLetter(char16_t letter)
{
    // Only h, k, t, r and d have a working upper-case form. S is accepted here but has no case in
    // MakeValue, so FillPartDescription logs it before getting that far.
    switch (letter) {
    case u'h': case u'H': case u'k': case u'K': case u't': case u'T': case u'r': case u'R': case u'd':
    case u'D': case u's': case u'S': case u'a': case u'i': case u'c': case u'p': case u'w':
        return true;
    default:
        return false;
    }
}

int FillPartDescription(char16_t* format, const DescriptionCar& first, const DescriptionCar& second, int partType,
                        int partId, DescriptionValues& values)
{
    // Cleared before the null checks, so each slot reads as a terminated text even when nothing is
    // filled.
    for (auto& value : values)
        value[0] = 0;
    if (!format || !first.params || !second.params)
        return 0;
    int made = 0;
    for (char16_t* p = format; *p; ++p) {
        if (*p != u'%')
            continue;
        // Both signs are skipped together; otherwise the second one in "%%h" would be taken as the
        // start of a placeholder.
        if (p[1] == u'%') {   // a percent sign, never a placeholder
            ++p;
            continue;
        }
        const char16_t letter = p[1];
        // A lone '%' at the end of the text stops here too, since the terminator is no description
        // letter. A placeholder past the sixth is left as it is, and FormatPartDescription rejects
        // the text because of it.
        if (made >= kDescriptionValueCount || !IsDescriptionLetter(letter))
            continue;
        ++p;
        if (letter == u'S') {
            LogError("Invalid description string format");
            continue;
        }
        // The values are texts, whatever figure they hold, so the letter becomes s: "%h to %H"
        // turns into "%s to %s" with values such as 135 and 150.
        if (MakeValue(letter, first, second, partType, partId, values[made]))
            ++made;
        *p = u's';
    }
    return made;
}

bool FormatPartDescription(char16_t* out, std::size_t count, const char16_t* text, const DescriptionCar& first,
                           const DescriptionCar& second, int partType, int partId)
{
    if (!out || count == 0)
        return false;
    // Emptied first, so that a failed check further down leaves an empty text behind.
    out[0] = 0;
    char16_t format[kDescriptionFormatChars];
    // FillPartDescription rewrites the placeholders in place, so it must work on a copy and not on
    // the string table's text.
    SafeWcscpy(format, kDescriptionFormatChars, text ? text : u"");
    DescriptionValues values;
    // The count it returns is not needed: all six texts are passed to the formatter, and those not
    // made are empty.
    FillPartDescription(format, first, second, partType, partId, values);
    // What is left must be the six texts and percent signs: any other item ("%n", "%5d", "%S",
    // a seventh placeholder) would read a value of another kind or none.
    int texts = 0;
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%')
            continue;
        // texts rises only when the letter is s, as && stops early. A seventh %s fails the limit,
        // is no percent sign either and ends in the error below.
        if (p[1] == u's' && ++texts <= kDescriptionValueCount) {
            ++p;
            continue;
        }
        if (p[1] == u'%') {
            ++p;
            continue;
        }
        LogError("Invalid description string format");
        return false;
    }
    // The entries are written out one by one, so a change of kDescriptionValueCount has to be made
    // here as well.
    const FormatArg list[kDescriptionValueCount] = {values[0], values[1], values[2], values[3], values[4], values[5]};
    const int written = FormatWide(out, count, format, FormatArgs(list, kDescriptionValueCount));
    // Tested before the negative results, because a text that fills the buffer is shown cut and
    // does not count as a failure.
    if (written == kFormatFull) {   // cut at the end of out
        out[count - 1] = 0;
        return true;
    }
    if (written < 0) {
        LogError("Invalid description string format");
        out[0] = 0;
        return false;
    }
    // The index is held inside the buffer: with count 10, a written of 10 puts the terminator at
    // 9.
    out[static_cast<std::size_t>(written) < count ? static_cast<std::size_t>(written) : count - 1] = 0;
    return true;
}

bool MakePartDescriptionFromSpecs(char16_t* out, std::size_t count, const CarDataSet* first, const CarDataSet* second,
                                  int partType, int partId)
{
    if (!out || count == 0 || !first || !second || partType < 0 || partType >= kNoPartType)
        return false;
    const char* typeName = PartTypeName(partType);
    if (!typeName)
        return false;
    // An id below 1 stands for no part: partName stays null without an error, and the plain text
    // is used.
    const char* partName = partId >= 1 ? IdCatalog::NameOf(typeName, partId) : nullptr;
    if (partId >= 1 && !partName) {
        LogError("PartDescription: unnamed part; partType=%d partId=%d", partType, partId);
        return false;
    }
    const char16_t* text = nullptr;
    if (partName) {
        if (HasStringTableEntryf("part_%s_%s_desc", typeName, partName))
            text = LookupStringf("part_%s_%s_desc", typeName, partName);
        else if (HasStringTableEntryf("part_common_%s_desc", typeName))
            text = LookupStringf("part_common_%s_desc", typeName);
    }
    // The plain text has no figures, so it is written before any car is built and does not depend
    // on the cars being valid.
    if (!text) {
        WritePlain(out, count, typeName);
        return true;
    }
    Car firstCar;
    Car secondCar;
    if (!firstCar.CreateForSimulation(*first) || !secondCar.CreateForSimulation(*second) || !firstCar.GetParams() ||
        !secondCar.GetParams()) {
        LogError("PartDescription: the cars cannot be built; partType=%d partId=%d", partType, partId);
        return false;
    }
    // The parameters come from the two local cars, so a and b are good only until this function
    // returns.
    const DescriptionCar a{firstCar.GetParams(), first->carId};
    const DescriptionCar b{secondCar.GetParams(), second->carId};
    // A failed format leaves out empty, so the plain text replaces it whole.
    if (!FormatPartDescription(out, count, text, a, b, partType, partId))
        WritePlain(out, count, typeName);
    return true;
}

bool MakePartDescriptionFromParts(char16_t* out, std::size_t count, int firstCarId, const std::uint32_t* firstParts,
                                  int secondCarId, const std::uint32_t* secondParts, int partType, int partId)
{
    if (!out || count == 0 || !firstParts || !secondParts || partType < 0 || partType >= kNoPartType)
        return false;
    auto load = [](int carId, const std::uint32_t* installed) {
        auto data = std::make_unique<CarPhysicsData>();
        std::int32_t parts[kPartTypeCount];
        // The installed ids are unsigned while Load takes signed ones, hence the copy.
        for (int i = 0; i < kPartTypeCount; ++i)
            parts[i] = static_cast<std::int32_t>(installed[i]);
        static const DecalEntry kNoDecals[kDecalSlotCount] = {};
        data->Load(carId, parts, kNoDecals);
        return data;
    };
    const auto firstData = load(firstCarId, firstParts);
    const auto secondData = load(secondCarId, secondParts);
    // The outcome of Load is read from the car id in the loaded data; one that differs from the id
    // asked for is treated as an unknown car.
    if (firstData->installed.carId != firstCarId || secondData->installed.carId != secondCarId) {
        LogError("PartDescription: unknown car; first=%d second=%d", firstCarId, secondCarId);
        return false;
    }
    // The call reads the installed sets by pointer, so firstData and secondData must stay alive
    // until it returns.
    return MakePartDescriptionFromSpecs(out, count, &firstData->installed, &secondData->installed, partType, partId);
}
