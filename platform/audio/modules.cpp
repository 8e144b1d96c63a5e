/*
 * Finds shared-library modules in a short list of folders, opens them and hands out their symbols
 * by name. One mutex covers both the table of handles and the loading, so two threads asking for
 * the same module open it once.
 */
#include "audio/modules.h"

#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace orv::audio {

namespace {

std::string executableFolder()
{
    std::vector<char> buf(4096);
    // readlink adds no terminator, so the length it returns bounds the string.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    std::string p(buf.data(), std::size_t(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

void* openModule(const std::string& module)
{
    const std::string file = "liborv_audio_" + module + ".so";
    std::vector<std::string> folders;
    if (const char* d = std::getenv("ORVANE_AUDIO_MODULE_DIR"))
        folders.push_back(d);
    folders.push_back(executableFolder());
#ifdef ORVANE_AUDIO_MODULE_DIR_BUILT
    folders.push_back(ORVANE_AUDIO_MODULE_DIR_BUILT);
#endif
    for (const auto& f : folders) {
        if (f.empty())
            continue;
        std::string path = f + "/" + file;
        if (access(path.c_str(), R_OK) != 0)
            continue;
        // A file that is readable but fails to load just moves the search to the next folder.
        if (void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return h;
    }
    return nullptr;
}

}  // namespace

void* audioModuleEntry(const char* module, const char* symbol)
{
    static std::mutex m;
    static std::map<std::string, void*> loaded;  // kept for the life of the process
    std::lock_guard lock(m);
    auto it = loaded.find(module);
    // A failed load is stored as null too, so later calls do not search the folders again.
    if (it == loaded.end())
        it = loaded.emplace(module, openModule(module)).first;
    return it->second ? dlsym(it->second, symbol) : nullptr;
}

}  // namespace orv::audio
