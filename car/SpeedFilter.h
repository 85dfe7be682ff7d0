#pragma once
// SpeedFilter: the car's smoothed forward speed and its rate of change, fed once a step.
//
// Each step, with k = step ms x 0.005 and s the speed along the car's forward axis:
// rate += ((s - value) / step ms - rate) x k, then value += k x (s - value).

struct SpeedFilter {
    float value = 0.0f;  // m/s
    float rate = 0.0f;   // m/s per ms

    void Reset() { value = rate = 0.0f; }
    void Update(int stepMs, float forwardSpeed)
    {
        if (stepMs <= 0)
            return;
        const float k = float(stepMs) * kGain;
        rate += ((forwardSpeed - value) / float(stepMs) - rate) * k;
        value += k * (forwardSpeed - value);
    }
    float GetValue() const { return value; }
    float GetRate() const { return rate; }

    static constexpr float kGain = 0.005f;  // per ms
};
