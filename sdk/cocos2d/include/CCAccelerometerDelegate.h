#pragma once

namespace cocos2d {

// There is no accelerometer on this platform; layers carry the interface so
// that screens may override it.
class CCAccelerometerDelegate {
public:
    virtual ~CCAccelerometerDelegate() = default;
    virtual void didAccelerate(double x, double y, double z, double timestamp)
    {
        (void)x, (void)y, (void)z, (void)timestamp;
    }
};

} // namespace cocos2d
