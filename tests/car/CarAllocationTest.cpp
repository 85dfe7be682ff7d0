// The model allocates nothing per step: this binary's global operator new counts the
// allocations made while counting is switched on.

#include "CarTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

}  // namespace

namespace {

void* CountedAllocation(std::size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

}  // namespace

// Every plain form of new and delete is replaced together (a sanitizer's runtime brings its own
// forms; mixing them would pair one runtime's new with the other's delete).
void* operator new(std::size_t size)
{
    if (void* p = CountedAllocation(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

class CarAllocationTest : public CarDataTest {};

TEST_F(CarAllocationTest, ForcesAndStepAllocateNothing)
{
    StandInCar car;
    car.Place(Vector3{}, 10.0f, 2);
    car.simulator.SetTractionControlMode(1);
    car.simulator.SetStabilityControl(true);
    for (int step = 0; step < 20; ++step)
        car.StepOnce();
    gAllocations = 0;
    gCounting = true;
    for (int step = 0; step < 2000; ++step) {
        car.simulator.SetThrottle(step % 400 < 300 ? 1.0f : 0.0f);
        car.simulator.SetBrake(step % 400 < 300 ? 0.0f : 1.0f);
        car.simulator.SetSteering(0.1f * std::sin(float(step) * 0.01f));
        car.StepOnce();
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_GT(car.simulator.GetGear(), 0);
}

}  // namespace
