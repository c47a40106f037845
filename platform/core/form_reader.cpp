/*
 * Turns parsed form text into live components: ReadComponent parses the text first, so a syntax
 * error creates nothing, then a Reader walks the object tree. The Reader checks the root, creates
 * each nested object owned by the root, binds it to a matching root field, parents it and sets its
 * properties. References to other components are held back as fixups until every object exists.
 * After that, each touched component gets EndReading and then Loaded. Any failure is raised as a
 * ReadFailure carrying its line. Read catches it, undoes everything and rethrows, and
 * ReadComponent turns it into a "file:line: what" result.
 */
#include "platform/core/form_reader.h"

#include "platform/core/collection.h"
#include "platform/core/exceptions.h"
#include "platform/core/form_parser.h"
#include "platform/core/form_resources.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

// Carries the form-file line of a failure apart from the message, so that ReadComponent can put
// the file name in front of both.
struct ReadFailure : std::runtime_error {
    ReadFailure(int line, const std::string& what) : std::runtime_error(what), Line(line) {}
    int Line;
};

[[noreturn]] void Fail(int line, const std::string& what) { throw ReadFailure(line, what); }

// Names a component for error messages, for example "Panel1 (TPanel)", or "<unnamed> (TPanel)"
// when its name is empty.
std::string Describe(const TComponent* c)
{
    std::string name = c->Name().empty() ? std::string("<unnamed>") : c->Name();
    return name + " (" + c->ClassName() + ")";
}

class Reader {
public:
    Reader(TComponent* root, TComponent* handlerRoot) : FRoot(root), FHandlerRoot(handlerRoot) {}

    // Whatever escapes ReadRoot, whether a ReadFailure or any other exception, first rolls back
    // all created components and field bindings, then goes on to the caller unchanged.
    void Read(const TFormObject& object)
    {
        try {
            ReadRoot(object);
        } catch (...) {
            Undo();
            throw;
        }
    }

private:
    // A class-typed property whose value names a component; it is set only after the whole tree
    // exists, because the named component may be declared further down the file.
    struct Fixup {
        TObject* Instance;
        const TPropInfo* Prop;
        std::string Name;
        int Line;
    };

    // Runs Action, turning any error it raises into a failure at Line.
    template <class Action> void At(int line, Action&& action)
    {
        // A ReadFailure from a nested call is passed on as it is, so the inner, more exact line is
        // kept rather than replaced by this one.
        try {
            action();
        } catch (const ReadFailure&) {
            throw;
        } catch (const std::exception& e) {
            Fail(line, e.what());
        }
    }

    void ReadRoot(const TFormObject& object)
    {
        // The file may name a base class of the form: with a file saying TForm and a root of class
        // TGameForm derived from TForm, this passes. An unregistered or unrelated class is refused
        // before anything is touched.
        if (!SameText(object.ClassName, FRoot->ClassName())) {
            const TClassInfo* cls = GetClass(object.ClassName);
            if (!cls || !FRoot->InheritsFrom(*cls))
                Fail(object.Line,
                     "the form is a " + FRoot->ClassName() + ", not a " + object.ClassName);
        }
        FRoot->BeginLoading();
        FLoaded.push_back({FRoot, object.Line});
        if (!object.Name.empty())
            At(object.Line, [&] { FRoot->SetName(object.Name); });
        ApplyProperties(FRoot, object.Properties);
        for (const TFormObject& child : object.Children)
            ReadChild(child, FRoot);
        // References are resolved here, after every child exists and before any Loaded runs, so
        // Loaded always sees them set.
        ResolveFixups();
        // EndReading runs on all components before any Loaded, so each Loaded sees all of them out
        // of the reading state. Loaded then follows FLoaded order: the root first, then the
        // children depth-first in file order.
        for (const auto& [component, line] : FLoaded)
            component->EndReading();
        for (const auto& [component, line] : FLoaded) {
            TComponent* c = component;
            At(line, [&] { c->Loaded(); });
        }
    }

    void ReadChild(const TFormObject& object, TComponent* parent)
    {
        const TClassInfo* cls = GetClass(object.ClassName);
        if (!cls)
            Fail(object.Line, "class " + object.ClassName + " not found");
        if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate())
            Fail(object.Line, "class " + cls->Name() + " is not a component that can be created");
        // The duplicate check comes before creation, so a clashing name fails without leaving an
        // extra component.
        if (!object.Name.empty() && FRoot->FindComponent(object.Name))
            Fail(object.Line, "a component named " + object.Name + " already exists");

        TComponent* component = nullptr;
        At(object.Line, [&] { component = cls->Create(FRoot); });
        // Recorded right after creation, so Undo frees it even if naming, parenting or a property
        // fails next.
        FCreated.push_back(component);
        component->BeginLoading();
        FLoaded.push_back({component, object.Line});
        At(object.Line, [&] { component->SetName(object.Name); });

        // A root field with the object's name is filled with the new component. It must be
        // type-compatible, and it is recorded so that Undo can reset it to null.
        if (const TFieldInfo* field = FRoot->ClassType().FindField(object.Name)) {
            const TClassInfo& fieldClass = field->FieldClass();
            if (!component->InheritsFrom(fieldClass))
                Fail(object.Line, "field " + field->Name + " of " + FRoot->ClassName() + " is a " +
                                      fieldClass.Name() + ", not a " + cls->Name());
            field->Assign(FRoot, component);
            FFields.push_back(field);
        }

        // Parenting comes before the properties, so that property setters and this component's
        // children already see their parent.
        if (component->HasParent()) {
            if (!parent->CanHaveChild(component))
                Fail(object.Line, Describe(component) + " cannot be placed on " + Describe(parent));
            At(object.Line, [&] { component->SetParentComponent(parent); });
        }

        ApplyProperties(component, object.Properties);
        for (const TFormObject& child : object.Children)
            ReadChild(child, component);
    }

    void ApplyProperties(TObject* instance, const std::vector<TFormProperty>& properties)
    {
        for (const TFormProperty& p : properties)
            ApplyProperty(instance, p);
    }

    TPropTarget Resolve(TObject* instance, const TFormProperty& p)
    {
        // String lists are written through their "Strings" part: Items.Strings = ('a' 'b').
        std::size_t dot = p.Path.rfind('.');
        // For "Items.Strings", first try "Items" as a string-list property. If that lookup throws
        // or the property is of another kind, the full path is resolved as it stands, and a
        // failure is reported at the property's line.
        if (dot != std::string::npos &&
            SameText(std::string_view(p.Path).substr(dot + 1), "Strings")) {
            try {
                TPropTarget t = ResolvePropPath(instance, std::string_view(p.Path).substr(0, dot));
                if (t.Prop->Kind == TTypeKind::StringList)
                    return t;
            } catch (const Exception&) {
            }
        }
        TPropTarget target;
        At(p.Line, [&] { target = ResolvePropPath(instance, p.Path); });
        return target;
    }

    void ApplyProperty(TObject* instance, const TFormProperty& p)
    {
        TPropTarget target = Resolve(instance, p);
        const TPropInfo& prop = *target.Prop;
        const TFormValue& value = p.Value;

        // A <...> value is read into the object the property's getter returns, not assigned as a
        // value, so the property must be a class property holding a TCollection.
        if (value.ValueKind == TFormValue::Kind::Collection) {
            TCollection* collection = nullptr;
            if (prop.Kind == TTypeKind::Class && prop.Getter)
                collection = dynamic_cast<TCollection*>(prop.Getter(target.Instance).AsObject());
            if (!collection)
                Fail(p.Line, "property " + p.Path + " is not a collection");
            ReadCollection(collection, value);
            return;
        }

        // A bare identifier on a method property names a handler of FHandlerRoot, and on a class
        // property it names a component. "nil" takes neither route and goes through the
        // plain-value path below.
        if (value.ValueKind == TFormValue::Kind::Ident && !SameText(value.Text, "nil")) {
            if (prop.Kind == TTypeKind::Method) {
                const TMethodInfo* handler = FindMethod(FHandlerRoot, value.Text);
                if (!handler)
                    Fail(p.Line, "handler " + value.Text + " for " + p.Path + " not found in " +
                                     FHandlerRoot->ClassName());
                At(p.Line, [&] {
                    SetPropValue(target.Instance, prop, Variant(TMethodRef{FHandlerRoot, handler}));
                });
                return;
            }
            if (prop.Kind == TTypeKind::Class) {
                if (prop.ReadOnly())
                    Fail(p.Line, "property " + p.Path + " is read-only");
                // A read-only class property could not take the reference later, so it is refused
                // now rather than when the fixups run.
                FFixups.push_back({target.Instance, &prop, value.Text, p.Line});
                return;
            }
        }

        Variant v = ToVariant(value);
        At(p.Line, [&] { SetPropValue(target.Instance, prop, v); });
    }

    void ReadCollection(TCollection* collection, const TFormValue& value)
    {
        // Existing items are cleared, so the file's items replace them. EndUpdate is paired with
        // BeginUpdate on both the normal and the failing path.
        collection->BeginUpdate();
        try {
            collection->Clear();
            for (const TFormItem& item : value.CollItems) {
                TCollectionItem* added = nullptr;
                At(item.Line, [&] { added = collection->Add(); });
                ApplyProperties(added, item.Properties);
            }
        } catch (...) {
            collection->EndUpdate();
            throw;
        }
        collection->EndUpdate();
    }

    // Maps each parsed kind to the Variant that SetPropValue takes; sets become lists of
    // identifiers and lists convert item by item.
    static Variant ToVariant(const TFormValue& value)
    {
        switch (value.ValueKind) {
        case TFormValue::Kind::Integer:
            return Variant(value.Int);
        case TFormValue::Kind::Float:
            return Variant(value.Float);
        case TFormValue::Kind::String:
            return Variant(value.Text);
        case TFormValue::Kind::Ident:
            return Variant::Ident(value.Text);
        case TFormValue::Kind::Set: {
            Variant::List names;
            for (const std::string& n : value.Names)
                names.push_back(Variant::Ident(n));
            return Variant(std::move(names));
        }
        case TFormValue::Kind::Binary:
            return Variant(value.Bytes);
        case TFormValue::Kind::List: {
            Variant::List items;
            for (const TFormValue& item : value.Items)
                items.push_back(ToVariant(item));
            return Variant(std::move(items));
        }
        // ApplyProperty handles collection values before calling here, so this case is reached
        // only for a collection nested inside a list, and it yields an empty Variant.
        case TFormValue::Kind::Collection:
            break;
        }
        return Variant();
    }

    void ResolveFixups()
    {
        for (const Fixup& f : FFixups) {
            // A name equal to the handler root's own name refers to the handler root itself; any
            // other name is looked up among the components it owns.
            TComponent* target = SameText(f.Name, FHandlerRoot->Name())
                                     ? FHandlerRoot
                                     : FHandlerRoot->FindComponent(f.Name);
            if (!target)
                Fail(f.Line, "component " + f.Name + " for " + f.Prop->Name + " not found");
            At(f.Line, [&] { SetPropValue(f.Instance, *f.Prop, Variant(target)); });
        }
    }

    // Back to where we started: fields cleared, created components freed, last first.
    void Undo()
    {
        // Fields are cleared before the components are freed. Freeing goes in reverse creation
        // order, so children created later go first, and the root finally leaves the loading
        // state.
        for (const TFieldInfo* field : FFields)
            field->Assign(FRoot, nullptr);
        for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it)
            (*it)->Free();
        FRoot->AbortLoading();
    }

    TComponent* FRoot;
    TComponent* FHandlerRoot;
    std::vector<TComponent*> FCreated;
    // Every component put into loading, the root first, each with the line used to report its
    // Loaded failure.
    std::vector<std::pair<TComponent*, int>> FLoaded;
    std::vector<const TFieldInfo*> FFields;
    std::vector<Fixup> FFixups;
};

} // namespace

TFormReadResult ReadForm(TComponent* root, std::string_view text, const std::string& fileName)
{
    return ReadComponent(root, text, fileName, root);
}

TFormReadResult ReadComponent(TComponent* root, std::string_view text, const std::string& fileName,
                              TComponent* handlerRoot)
{
    TFormReadResult result;
    if (!root || !handlerRoot) {
        result.Error = fileName + ":1: no form to read into";
        return result;
    }
    TFormParseResult parsed = ParseForm(text, fileName);
    if (!parsed.Ok) {
        result.Error = parsed.Error;
        return result;
    }
    try {
        Reader(root, handlerRoot).Read(parsed.Root);
        result.Ok = true;
    } catch (const ReadFailure& e) {
        result.Error = fileName + ":" + std::to_string(e.Line) + ": " + e.what();
    }
    return result;
}

TFormReadResult ReadFormFile(TComponent* root, const std::string& path)
{
    // Opened in binary mode, so the text reaches the parser byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        TFormReadResult result;
        result.Error = path + ":1: cannot open the file";
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ReadForm(root, text.str(), path);
}

void LoadForm(TComponent* root, std::string_view text, const std::string& fileName)
{
    TFormReadResult result = ReadForm(root, text, fileName);
    if (!result.Ok)
        throw EReadError(result.Error);
}

void LoadFormResource(TComponent* root, std::string_view resourceName)
{
    std::string name(resourceName);
    // With no name given, the root's class name is used, losing a leading T or t when longer than
    // one character: "TGameForm" becomes "GameForm".
    if (name.empty() && root) {
        name = root->ClassName();
        if (name.size() > 1 && (name[0] == 'T' || name[0] == 't'))
            name.erase(0, 1);
    }
    const std::string* text = FindFormResource(name);
    if (!text)
        throw EReadError("Form resource " + name + " not found");
    // Errors are reported under the registered file name, for example "GameForm.dfm:12: ...",
    // rather than under the lookup name.
    LoadForm(root, *text, FormResourceFileName(name));
}

} // namespace platform
