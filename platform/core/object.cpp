/*
 * Gives TObject its class identity and message dispatch, both taken from its class record. Gives
 * TPersistent copying through the Assign and AssignTo pair, and dotted name paths built from
 * owners.
 */
#include "platform/core/object.h"

#include "platform/core/exceptions.h"
#include "platform/core/reflection.h"

namespace platform {

const TClassInfo& TObject::StaticClass()
{
    static TClassInfo info("TObject", nullptr, nullptr);
    return info;
}

const std::string& TObject::ClassName() const { return ClassType().Name(); }

bool TObject::InheritsFrom(const TClassInfo& cls) const { return ClassType().InheritsFrom(cls); }

void TObject::Dispatch(TMessage& message) { DispatchFrom(&ClassType(), message); }

// The walk starts at cls and moves up through the parents, and the first class that has its own
// handler for Msg runs it. A handler that passes its own class's parent gets the inherited
// handling. DefaultHandler runs only when no class in the chain handles Msg.
void TObject::DispatchFrom(const TClassInfo* cls, TMessage& message)
{
    for (; cls; cls = cls->Parent()) {
        if (const TMessageHandler* handler = cls->FindOwnMessageHandler(message.Msg)) {
            (*handler)(this, message);
            return;
        }
    }
    DefaultHandler(message);
}

void TObject::DefaultHandler(TMessage&) {}

const TClassInfo& TPersistent::StaticClass()
{
    static const TClassInfo& info = detail::MakeClassInfo<TPersistent>("TPersistent");
    return info;
}
// Calling StaticClass during static initialization builds and registers the class record before
// any lookup by name.
[[maybe_unused]] static const bool PlatformRegistered_TPersistent =
    (TPersistent::StaticClass(), true);

void TPersistent::Assign(const TPersistent* source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    // A null source always throws, with "nil" standing in for the source's class name.
    AssignError(nullptr);
}

// The default AssignTo reports the error on dest with this object as the source. The message names
// both classes in the order "Cannot assign a source to a dest".
void TPersistent::AssignTo(TPersistent* dest) const { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const
{
    std::string from = source ? source->ClassName() : std::string("nil");
    throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

std::string TPersistent::GetNamePath() const
{
    std::string path = ClassName();
    if (TPersistent* owner = GetOwner()) {
        std::string ownerPath = owner->GetNamePath();
        // An owner whose path is empty adds no prefix, so a leading "." never appears.
        if (!ownerPath.empty())
            path = ownerPath + "." + path;
    }
    return path;
}

} // namespace platform
