#pragma once
// The sample car: a front-engined, rear-driven coupe of 1300 kg and 175 kW, authored in
// Resource/Data/car/sample.g with its parts (its engine in part/engine.g).
//
// FillSampleCarPhysicsData writes the numbers of those files into a record as the data readers
// read them (CarPhysicsData::LoadDefault gives the same installed half, field by field), for the
// model's tests, benchmarks and tools that run without a catalogue; ApplySampleCarGeometry gives the
// parameter block the geometry a body mesh will give it.
//
//   auto data = std::make_unique<CarPhysicsData>();
//   FillSampleCarPhysicsData(*data);        // or data->LoadDefault(kSampleCarId)
//   CarPhysicsParams params;
//   BuildSimulationParams(params, *data);
//   ApplySampleCarGeometry(params);          // ends with Finalize

class CarPhysicsData;
struct CarPhysicsParams;

constexpr const char kSampleCarName[] = "sample";
constexpr const char kSampleCarPath[] = "car.sample";  // the car's node in the data root
constexpr int kSampleCarId = 101;                        // its id in the catalogue type "car"

// Both halves of the record: the sample car with its default parts, nothing else installed.
void FillSampleCarPhysicsData(CarPhysicsData& data);
// Wheelbase 2.6 m, tracks 1.5 m, body 4.4 x 1.8 x 1.3 m, tyre width 0.2 m, the centre of gravity
// over the body frame's origin; then Finalize.
void ApplySampleCarGeometry(CarPhysicsParams& params);
// The two above and BuildSimulationParams: the sample car's finished parameter block.
void BuildSampleCarParams(CarPhysicsParams& params);
