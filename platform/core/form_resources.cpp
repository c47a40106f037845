/*
 * Holds form text registered at run time in a process-wide map behind one mutex, keyed by the
 * lower-cased base file name. Registration strips any directory part and replaces an entry that
 * has the same key. Lookups lower-case and strip the requested name as well, try an exact key
 * match first, then accept any entry whose key without extension equals it.
 */
#include "platform/core/form_resources.h"

#include "platform/core/reflection.h"

#include <map>
#include <mutex>

namespace platform {

namespace {
struct Resource {
    std::string FileName;
    std::string Text;
};
std::mutex& ResourceMutex()
{
    static std::mutex m;
    return m;
}
// Keyed by lower-case file name; entries live for the whole run, so pointers stay valid.
std::map<std::string, Resource>& Resources()
{
    static std::map<std::string, Resource> resources;
    return resources;
}
std::string BaseName(std::string_view path)
{
    std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
std::string Stem(const std::string& name)
{
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
const Resource* Find(std::string_view name)
{
    // Lookup strips directories and lower-cases, so "forms/GAMEFORM.dfm" finds the key
    // "gameform.dfm".
    std::string key = LowerCase(BaseName(name));
    auto& all = Resources();
    auto it = all.find(key);
    if (it != all.end())
        return &it->second;
    // The stem fallback walks keys in sorted order, so when "gameform.dfm" and "gameform.txt" are
    // both registered, "GameForm" finds the .dfm one.
    for (const auto& [file, resource] : all)
        if (Stem(file) == key)
            return &resource;
    return nullptr;
}
} // namespace

void RegisterFormResource(std::string fileName, std::string_view text)
{
    std::lock_guard lock(ResourceMutex());
    std::string base = BaseName(fileName);
    // The original case of the base name is kept in FileName for reporting and listing, while the
    // key is lower-cased.
    Resources()[LowerCase(base)] = Resource{base, std::string(text)};
}

const std::string* FindFormResource(std::string_view name)
{
    std::lock_guard lock(ResourceMutex());
    const Resource* r = Find(name);
    return r ? &r->Text : nullptr;
}

std::string FormResourceFileName(std::string_view name)
{
    std::lock_guard lock(ResourceMutex());
    const Resource* r = Find(name);
    return r ? r->FileName : std::string();
}

std::vector<std::string> FormResourceNames()
{
    std::lock_guard lock(ResourceMutex());
    std::vector<std::string> names;
    for (const auto& [key, resource] : Resources())
        names.push_back(resource.FileName);
    return names;
}

} // namespace platform
