#pragma once

// The exception family the library code raises and the event loop understands. EAbort ends the
// handling of an event silently; anything else that reaches the loop is shown by the
// application's standard error box and the program goes on.

#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
    virtual const char* ClassName() const { return "Exception"; }
};

#define PLATFORM_EXCEPTION(Name, Base)                                                             \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* ClassName() const override { return #Name; }                                   \
    }

// Silent: stops the current event without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    explicit EAbort(const std::string& message) : Exception(message) {}
    const char* ClassName() const override { return "EAbort"; }
};

PLATFORM_EXCEPTION(EInOutError, Exception);
PLATFORM_EXCEPTION(EOSError, Exception);
PLATFORM_EXCEPTION(EConvertError, Exception);
PLATFORM_EXCEPTION(EArgumentException, Exception);
PLATFORM_EXCEPTION(EInvalidOperation, Exception);
PLATFORM_EXCEPTION(EListError, Exception);
PLATFORM_EXCEPTION(EPropertyError, Exception);
PLATFORM_EXCEPTION(EReadError, Exception);
PLATFORM_EXCEPTION(EClassNotFound, Exception);
PLATFORM_EXCEPTION(EInvalidGraphic, Exception);
PLATFORM_EXCEPTION(EOutOfResources, Exception);
PLATFORM_EXCEPTION(ERegistryException, Exception);
PLATFORM_EXCEPTION(EThread, Exception);
PLATFORM_EXCEPTION(EComponentError, Exception);

// Raises EAbort: the "stop the handling of this event" rule.
[[noreturn]] inline void Abort() { throw EAbort(); }

} // namespace platform
