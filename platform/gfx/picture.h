#pragma once

// TPicture holds one graphic of any registered class. Graphic classes are registered by class
// name (for stored pictures) and by file extension (for LoadFromFile).

#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/gif_image.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/jpeg_image.h"
#include "platform/gfx/png_image.h"

namespace platform {

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

// Extension without the dot, case-insensitive; an empty extension registers the class name only.
void RegisterFileFormat(const std::string& extension, const std::string& className,
                        TGraphicFactory factory);
void RegisterClassName(const std::string& className, TGraphicFactory factory);
void UnregisterGraphicClass(const std::string& className);
// A new graphic of a registered class name; null when unknown.
std::unique_ptr<TGraphic> CreateGraphic(const std::string& className);
bool IsGraphicClassRegistered(const std::string& className);

class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture& other) { Assign(other); }
    TPicture& operator=(const TPicture& other)
    {
        Assign(other);
        return *this;
    }

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Stores a copy of the graphic (or clears with null).
    void SetGraphic(const TGraphic* graphic);
    // Takes the graphic over.
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // Gives the graphic away and leaves the picture empty, without a change event.
    std::unique_ptr<TGraphic> ReleaseGraphic() { return std::move(FGraphic); }
    // The picture as a bitmap; a picture without one gets an empty bitmap.
    TBitmap& Bitmap();

    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    void Assign(const TPicture& other) { SetGraphic(other.FGraphic.get()); }
    // Chooses the class by the file's extension; EInvalidGraphic for unknown extensions.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    // The stored form of form files: a length byte, the class name, then the graphic's data.
    void LoadFromStoredData(const std::vector<std::uint8_t>& data);

    TChangeEvent OnChange;

private:
    void Adopt(std::unique_ptr<TGraphic> graphic);
    void Changed();

    std::unique_ptr<TGraphic> FGraphic;
};

} // namespace platform
