#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <mutex>

#include "platform/core/io.hpp"
#include "platform/core/seam.hpp"
#include "platform/net/https_module.hpp"

namespace tuvo {
namespace {

// The module is looked up beside the running executable by absolute path, never through the
// library search path, so nothing in the environment can substitute another one.
std::filesystem::path ModulePath() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    return std::filesystem::path(std::string(self, static_cast<std::size_t>(length)))
               .parent_path() /
           kHttpsModuleName;
}

// Stands in for the network transport until the first request, which loads the module.
class LazyNetworkTransport final : public HttpTransport {
  public:
    std::optional<HttpResponse> Send(const HttpRequest& request) override {
        std::call_once(loaded_, [this] { transport_ = Load(); });
        if (!transport_) return std::nullopt;
        return transport_->Send(request);
    }

  private:
    static HttpTransport* Load() {
        const std::filesystem::path path = ModulePath();
        void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        using Entry = HttpTransport* (*)();
        auto entry = module ? reinterpret_cast<Entry>(dlsym(module, kHttpsModuleEntry)) : nullptr;
        if (!entry) {
            const char* reason = dlerror();
            err() << "Cannot load the HTTPS module: " << (reason ? reason : "no executable path")
                  << '\n';
            return nullptr;
        }
        return entry();
    }

    std::once_flag loaded_;
    HttpTransport* transport_ = nullptr;
};

}  // namespace

HttpTransport& httpTransport() {
    static LazyNetworkTransport real;
    return Current<HttpTransport>(real);
}

}  // namespace tuvo
