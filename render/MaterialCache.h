#pragma once
// The material classes by name, which the render device's material lookup creates by.
//
// Materials are created by the class name their data gives ("class standard"): engine start-up
// registers the classes in this registry (the material factory map), and RenderDevice::
// GetMaterial finds a material by its dotted data path, creates it by class, loads it and keeps it
// in the device's material cache:
//
//     RegisterStandardMaterialClass();                       // "standard"
//     Material* paint = device.GetMaterial("material.car.paint");   // one reference, never null
//     ...
//     paint->Release();
//
// A name the data root lacks, or a class nobody registered, is logged and stood in for by the
// default material (the checkerboard), cached under the name like any material. Main thread only.

class Material;

using MaterialCreator = Material* (*)();

// Registers (or replaces) the creator of a class name.
void RegisterMaterialClass(const char* className, MaterialCreator create);
// Registers StandardMaterial under "standard".
void RegisterStandardMaterialClass();
// A new material of the class (one reference), or null for a name nobody registered.
Material* CreateMaterialOfClass(const char* className);
// Forgets every class (at shut-down).
void ClearMaterialClasses();
