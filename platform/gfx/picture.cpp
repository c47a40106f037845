/*
 * Keeps a process-wide registry, guarded by one mutex, that maps lower-case class names to
 * factories and lower-case file extensions to class names, and implements TPicture on top of it.
 * The registry starts with the built-in formats and can be extended or pruned at run time.
 * LoadFromFile picks a class by the file's extension, and LoadFromStoredData picks it by a class
 * name read from a length-prefixed header. Every change of the held graphic passes through Adopt,
 * which routes the graphic's change event to the picture and then raises the picture's own.
 */
#include "platform/gfx/picture.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/core/ascii.h"
#include "platform/core/exceptions.h"

namespace platform {
namespace {

// The lock covers both maps. byExtension keeps the class name in its registered spelling; it is
// lower-cased only when looked up in byClass.
struct Registry {
    std::mutex lock;
    std::map<std::string, TGraphicFactory> byClass; // lower-case class name
    std::map<std::string, std::string> byExtension; // lower-case extension -> class name

    Registry()
    {
        auto png = [] { return std::make_unique<TPngImage>(); };
        auto gif = [] { return std::make_unique<TGIFImage>(); };
        auto jpeg = [] { return std::make_unique<TJPEGImage>(); };
        auto bmp = [] { return std::make_unique<TBitmap>(); };
        Add("png", "TPngImage", png);
        Add("gif", "TGIFImage", gif);
        Add("jpg", "TJPEGImage", jpeg);
        Add("jpeg", "TJPEGImage", jpeg);
        Add("jpe", "TJPEGImage", jpeg);
        Add("jfif", "TJPEGImage", jpeg);
        Add("", "TBitmap", bmp);
        // The class name stored pictures of older files carry.
        Add("", "TPNGObject", png);
    }
    void Add(const std::string& ext, const std::string& name, TGraphicFactory factory)
    {
        // Registering a name again replaces its factory. Registering an extension again points it
        // at the new class.
        byClass[LowerCase(name)] = std::move(factory);
        if (!ext.empty())
            byExtension[LowerCase(ext)] = name;
    }
};

Registry& GetRegistry()
{
    // A function-local static is built on first use with thread-safe initialisation, so
    // registrations made during other static initialisation find the built-in formats already in
    // place.
    static Registry registry;
    return registry;
}

} // namespace

void RegisterFileFormat(const std::string& extension, const std::string& className,
                        TGraphicFactory factory)
{
    Registry& r = GetRegistry();
    std::lock_guard guard(r.lock);
    r.Add(extension, className, std::move(factory));
}

void RegisterClassName(const std::string& className, TGraphicFactory factory)
{
    RegisterFileFormat("", className, std::move(factory));
}

void UnregisterGraphicClass(const std::string& className)
{
    Registry& r = GetRegistry();
    std::lock_guard guard(r.lock);
    r.byClass.erase(LowerCase(className));
    // Drops every extension that led to the class, compared case-insensitively. For example,
    // unregistering "tjpegimage" removes jpg, jpeg, jpe and jfif together.
    for (auto it = r.byExtension.begin(); it != r.byExtension.end();)
        it =
            LowerCase(it->second) == LowerCase(className) ? r.byExtension.erase(it) : std::next(it);
}

std::unique_ptr<TGraphic> CreateGraphic(const std::string& className)
{
    Registry& r = GetRegistry();
    std::lock_guard guard(r.lock);
    auto it = r.byClass.find(LowerCase(className));
    // The factory runs while the non-recursive lock is held, so a factory must not call any of the
    // registry functions.
    return it == r.byClass.end() ? nullptr : it->second();
}

bool IsGraphicClassRegistered(const std::string& className)
{
    Registry& r = GetRegistry();
    std::lock_guard guard(r.lock);
    return r.byClass.count(LowerCase(className)) != 0;
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TPicture::Adopt(std::unique_ptr<TGraphic> graphic)
{
    FGraphic = std::move(graphic);
    // Edits made through Graphic() now reach this picture's OnChange.
    if (FGraphic)
        FGraphic->OnChange = [this](void*) { Changed(); };
    // Raised on every adopt, including a clear with null.
    Changed();
}

// Clones the graphic, so the caller keeps its own. Assign and the copy operations go through here.
void TPicture::SetGraphic(const TGraphic* graphic) { Adopt(graphic ? graphic->Clone() : nullptr); }

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) { Adopt(std::move(graphic)); }

TBitmap& TPicture::Bitmap()
{
    // Any other kind of graphic is discarded and replaced by an empty bitmap, which raises a
    // change.
    if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get()))
        return *bitmap;
    Adopt(std::make_unique<TBitmap>());
    return static_cast<TBitmap&>(*FGraphic);
}

void TPicture::LoadFromFile(const std::string& fileName)
{
    const auto dot = fileName.find_last_of('.');
    const auto slash = fileName.find_last_of("/\\");
    std::string ext;
    // Only a dot after the last separator counts: "a/b.JPG" gives "jpg", while "dir.v2/photo"
    // gives no extension. Add never stores an empty extension, so a name without one always throws
    // below.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ext = LowerCase(fileName.substr(dot + 1));
    std::string className;
    {
        Registry& r = GetRegistry();
        std::lock_guard guard(r.lock);
        auto it = r.byExtension.find(ext);
        // Throws before anything changes, so the picture keeps its current graphic.
        if (it == r.byExtension.end())
            throw EInvalidGraphic("Unknown picture file extension (." + ext + ") of \"" + fileName +
                                  "\"");
        className = it->second;
    }
    std::unique_ptr<TGraphic> graphic = CreateGraphic(className);
    // The file is loaded into a fresh graphic before Adopt, so a load that throws leaves the
    // picture as it was.
    graphic->LoadFromFile(fileName);
    Adopt(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& fileName) const
{
    // An empty picture writes no file.
    if (FGraphic)
        FGraphic->SaveToFile(fileName);
}

void TPicture::LoadFromStoredData(const std::vector<std::uint8_t>& data)
{
    if (data.empty()) {
        Adopt(nullptr);
        return;
    }
    // The class name is 0 to 255 bytes long. For example, a 9 followed by "TPngImage" and then the
    // PNG bytes passes the check when the data holds at least 10 bytes.
    const std::size_t length = data[0];
    if (1 + length > data.size())
        throw EInvalidGraphic("Stored picture data is truncated");
    const std::string className(data.begin() + 1, data.begin() + 1 + std::ptrdiff_t(length));
    std::unique_ptr<TGraphic> graphic = CreateGraphic(className);
    if (!graphic)
        throw EInvalidGraphic("Unknown picture class " + className);
    // Whatever follows the name, possibly nothing, is the graphic's own data.
    graphic->LoadFromMemory(data.data() + 1 + length, data.size() - 1 - length,
                            "picture of class " + className);
    Adopt(std::move(graphic));
}

} // namespace platform
