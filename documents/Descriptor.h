#pragma once

#include <unistd.h>

// A file descriptor, closed when it goes out of scope.
class TDescriptor {
public:
    explicit TDescriptor(int Handle = -1) : FHandle(Handle) {}
    ~TDescriptor()
    {
        if (FHandle >= 0) {
            ::close(FHandle);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Handle() const { return FHandle; }
    bool IsOpen() const { return FHandle >= 0; }
    // Closes what it held and holds that descriptor instead.
    void Reset(int Handle)
    {
        if (FHandle >= 0) {
            ::close(FHandle);
        }
        FHandle = Handle;
    }
    // Closes now; false when closing reports an error (a write that failed late).
    bool Close()
    {
        const int Handle = FHandle;
        FHandle = -1;
        return ::close(Handle) == 0;
    }

private:
    int FHandle;
};
