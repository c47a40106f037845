#pragma once

// The root of the class tree. Every reflected class knows its class record (name, parent, published
// properties, handler methods, message handlers), so code can ask "what is this" by name, as the
// form reader and the "is this a control" checks do. TPersistent adds copying between objects.

#include <cstdint>
#include <string>

namespace platform {

class TClassInfo;
class TPersistent;

// A window-style message: integer number, two parameters and a result.
struct TMessage {
    std::uint32_t Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // Class identity
    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassType() const { return StaticClass(); }
    const std::string& ClassName() const;
    bool InheritsFrom(const TClassInfo& cls) const;
    template <class T> bool Is() const { return InheritsFrom(T::StaticClass()); }

    // Messages: the most derived handler registered for Msg runs; without one, DefaultHandler.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

protected:
    // For a message handler that wants the handling of the class above it ("inherited").
    void DispatchFrom(const TClassInfo* cls, TMessage& message);
};

class TPersistent : public TObject {
public:
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
    using inherited = TObject;

    // Copies Source into this object; a pair that cannot copy raises EConvertError
    // ("Cannot assign a TX to a TY").
    virtual void Assign(const TPersistent* source);

    // The owning object, used for name paths ("Form1.Button1.Font").
    virtual TPersistent* GetOwner() const { return nullptr; }
    virtual std::string GetNamePath() const;

protected:
    // Called by Assign when this class cannot copy from Source: lets Source copy into Dest.
    virtual void AssignTo(TPersistent* dest) const;
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

} // namespace platform
