/*
 * Renders a component tree back into the form-file text that the reader parses. WriteForm first
 * groups the root's owned components under their parents, then writes each object with its stored
 * properties and its grouped children, nested by indentation. Properties are read through
 * reflection. Class-valued ones become a component reference by name, a <item ... end> collection,
 * or the sub-object's own properties under a "Path." prefix, down to kMaxDepth levels. Handlers
 * and references are written only when they belong to the handler root, so the reader can bind
 * them again.
 */
#include "platform/core/form_writer.h"

#include "platform/core/collection.h"
#include "platform/core/reflection.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Sub-objects deeper than this are left out: a property chain that loops back on itself must
// not run forever.
constexpr int kMaxDepth = 16;

// Printable runs go inside quotes with quotes doubled, and control characters go outside as #nn:
// "it's\nok" becomes 'it''s'#10'ok'. Bytes of 0x80 and above stay inside the quotes.
std::string Quote(const std::string& text)
{
    if (text.empty())
        return "''";
    std::string out;
    bool open = false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            if (open)
                out += '\'';
            open = false;
            out += '#' + std::to_string(c);
            continue;
        }
        if (!open)
            out += '\'';
        open = true;
        out += ch;
        if (ch == '\'')
            out += '\'';
    }
    if (open)
        out += '\'';
    return out;
}

// Upper-case hex pairs, starting a new indented line before every 32 bytes; no bytes give "{}".
std::string Hex(const std::vector<std::uint8_t>& bytes, const std::string& indent)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 32 == 0)
            out += "\n" + indent + "  ";
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out + "}";
}

// 17 significant digits let a double survive the round trip through text: 0.1 becomes
// 0.10000000000000001.
std::string Number(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

class Writer {
public:
    explicit Writer(TComponent* handlerRoot) : FHandlerRoot(handlerRoot) {}

    std::string Take() { return std::move(FOut); }

    // An empty name is left out, giving "object : TClass" never. withChildren is false for
    // WriteComponent, which writes one component's own properties only.
    void Object(TComponent* component, const std::string& indent, bool withChildren)
    {
        FOut += indent + "object ";
        if (!component->Name().empty())
            FOut += component->Name() + ": ";
        FOut += component->ClassName() + "\n";
        Properties(component, "", indent + "  ", 0);
        if (withChildren)
            for (TComponent* child : FChildren[component])
                Object(child, indent + "  ", true);
        FOut += indent + "end\n";
    }

    // Groups the components the root owns under their parents, in creation order; one whose
    // parent is not written goes under the root.
    void CollectChildren(TComponent* root)
    {
        // Only the root and what it owns count as writable parents. A component whose parent is
        // outside that set, or is itself, is placed directly under the root, so no owned component
        // is lost.
        std::unordered_map<const TComponent*, bool> written{{root, true}};
        for (TComponent* c : root->ComponentList())
            written[c] = true;
        for (TComponent* c : root->ComponentList()) {
            TComponent* parent = c->HasParent() ? c->GetParentComponent() : nullptr;
            if (!parent || !written.count(parent) || parent == c)
                parent = root;
            FChildren[parent].push_back(c);
        }
    }

private:
    void Properties(TObject* instance, const std::string& prefix, const std::string& indent,
                    int depth)
    {
        for (const TPropInfo* prop : instance->ClassType().Properties())
            Property(instance, *prop, prefix, indent, depth);
    }

    void Property(TObject* instance, const TPropInfo& prop, const std::string& prefix,
                  const std::string& indent, int depth)
    {
        if (!prop.Getter || !prop.IsStored(instance))
            return;
        const std::string path = prefix + prop.Name;
        const Variant value = prop.Getter(instance);
        // Class properties are handled before the read-only check, because a read-only sub-object
        // or collection is still written through its own properties.
        if (prop.Kind == TTypeKind::Class) {
            ClassValue(prop, value.AsObject(), path, indent, depth);
            return;
        }
        if (prop.ReadOnly())
            return;
        const std::string text = Scalar(prop, value, indent);
        if (!text.empty())
            FOut += indent + (prop.Kind == TTypeKind::StringList ? path + ".Strings" : path) +
                    " = " + text + "\n";
    }

    // The value as written, or empty when it is left out.
    std::string Scalar(const TPropInfo& prop, const Variant& value, const std::string& indent)
    {
        switch (prop.Kind) {
        case TTypeKind::Integer:
        case TTypeKind::Int64: {
            // A 32-bit value may be listed by its unsigned form (system colours: 0xFF00000F).
            std::string ident;
            const std::int64_t v = value.AsInteger();
            // If the signed value has no identifier, a 32-bit property also tries its unsigned
            // form: -16777201 is tried again as 4278190095, that is 0xFF00000F.
            if (!prop.IdentType.empty() &&
                (IntToIdent(prop.IdentType, v, ident) ||
                 (prop.Kind == TTypeKind::Integer &&
                  IntToIdent(prop.IdentType, static_cast<std::uint32_t>(v), ident))))
                return ident;
            return std::to_string(value.AsInteger());
        }
        case TTypeKind::Enumeration:
            return prop.Enum ? prop.Enum->NameOf(static_cast<int>(value.AsInteger()))
                             : std::to_string(value.AsInteger());
        case TTypeKind::Boolean:
            return value.AsBoolean() ? "True" : "False";
        case TTypeKind::Set:
            return prop.Enum ? SetToString(*prop.Enum, value.AsSet()) : std::string();
        case TTypeKind::Float: {
            const double v = value.AsFloat();
            // Non-finite floats are never written. Zero, like an empty string or binary below, is
            // left out unless the property declares a default, since there is then nothing to
            // differ from.
            if (!std::isfinite(v) || (!prop.HasDefault && v == 0))
                return {};
            return Number(v);
        }
        case TTypeKind::String: {
            const std::string s = value.AsString();
            return s.empty() && !prop.HasDefault ? std::string() : Quote(s);
        }
        case TTypeKind::Binary: {
            const auto& bytes = value.AsBinary();
            return bytes.empty() && !prop.HasDefault ? std::string() : Hex(bytes, indent);
        }
        case TTypeKind::StringList: {
            const std::vector<std::string> items = value.AsStrings();
            if (items.empty())
                return {};
            std::string out = "(";
            for (const std::string& s : items)
                out += "\n" + indent + "  " + Quote(s);
            return out + ")";
        }
        case TTypeKind::Method: {
            if (value.GetType() != Variant::Type::Method)
                return {};
            const TMethodRef ref = value.AsMethod();
            // Only handlers bound to the handler root are written by name, because the reader
            // looks names up there alone.
            return ref.Info && ref.Data == FHandlerRoot ? ref.Info->Name : std::string();
        }
        case TTypeKind::Class:
            break;
        }
        return {};
    }

    void ClassValue(const TPropInfo& prop, TObject* object, const std::string& path,
                    const std::string& indent, int depth)
    {
        if (!object || depth >= kMaxDepth)
            return;
        if (auto* component = dynamic_cast<TComponent*>(object)) {
            if (prop.ReadOnly())
                return;
            // A component value is written as a name only when it is the handler root or is owned
            // by it, which are the two cases ResolveFixups can find.
            if (component == FHandlerRoot && !component->Name().empty())
                FOut += indent + path + " = " + component->Name() + "\n";
            else if (component->Owner() == FHandlerRoot && FHandlerRoot &&
                     !component->Name().empty())
                FOut += indent + path + " = " + component->Name() + "\n";
            return;
        }
        if (auto* collection = dynamic_cast<TCollection*>(object)) {
            Collection(collection, path, indent, depth);
            return;
        }
        // A plain sub-object's properties appear flattened as, for example, "Font.Style =
        // [fsBold]", one level deeper toward kMaxDepth.
        Properties(object, path + ".", indent, depth + 1);
    }

    void Collection(TCollection* collection, const std::string& path, const std::string& indent,
                    int depth)
    {
        if (collection->Count() == 0)
            return;
        // Empty collections are left out. Otherwise the output is "Items = <", then for each item
        // an indented "item", its properties and "end", and finally ">".
        FOut += indent + path + " = <";
        for (int i = 0; i < collection->Count(); ++i) {
            FOut += "\n" + indent + "  item\n";
            Properties(collection->Items(i), "", indent + "    ", depth + 1);
            FOut += indent + "  end";
        }
        FOut += ">\n";
    }

    TComponent* FHandlerRoot;
    std::unordered_map<const TComponent*, std::vector<TComponent*>> FChildren;
    std::string FOut;
};

} // namespace

std::string WriteForm(TComponent* root)
{
    if (!root)
        return {};
    // The root is its own handler root, so its handlers and the components it owns are written by
    // name.
    Writer writer(root);
    writer.CollectChildren(root);
    writer.Object(root, "", true);
    return writer.Take();
}

std::string WriteComponent(TComponent* component, TComponent* handlerRoot)
{
    if (!component)
        return {};
    Writer writer(handlerRoot);
    writer.Object(component, "", false);
    return writer.Take();
}

} // namespace platform
