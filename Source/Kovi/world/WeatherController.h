// A scene's weather while it is current: started with the scene's two weather switches and its weather
// parameter, ticked every frame. The weather sprites that fill it in come with their own work; until then it
// keeps its switches and reports no weather.
#pragma once
#include <cstdint>

class WeatherController {
public:
    virtual ~WeatherController() = default;
    virtual void Start(bool first, bool second, uint8_t parameter)
    {
        mFlags[0] = first;
        mFlags[1] = second;
        mParameter = parameter;
    }
    virtual void Stop() {}
    virtual void Tick() {}
    // Whether either kind of weather shows now.
    virtual bool GetActive() const { return false; }

protected:
    bool mFlags[2] = {};
    uint8_t mParameter = 0;
};
