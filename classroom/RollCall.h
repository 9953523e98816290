// The random roll call: flashes the names of the class list and stops on one.
#pragma once

class TForm1;

class RollCall {
public:
    virtual ~RollCall() = default;
    // Starts a roll call on the form; ignored while one is running.
    virtual void start(TForm1 &form);
    virtual bool running() const { return false; }
    // Ends a running roll call where it is.
    virtual void stop() {}
};
