#include "compose/stg_loader.h"

#include <unordered_map>

#include "compose/g_reader.h"
#include "formats/xml_reading.h"
#include "driver/runtime/messages.h"
#include "model/stg_net_checks.h"

namespace {

using Loader = std::unique_ptr<LoadedStgNet> (*)(const std::string&);

std::unique_ptr<LoadedStgNet> accept_checked(std::unique_ptr<StgNet> net)
{
    if (!net || !check_loaded_stg(*net))
        return nullptr;
    return std::make_unique<LoadedStgNet>(std::move(*net));
}

}  // namespace

bool check_loaded_stg(const StgNet& net)
{
    const bool structure = check_net_structure(net);
    const bool safe = check_initial_marking_safe(net.places);
    const bool presets = check_empty_presets(net.transitions);
    check_empty_postsets(net.transitions);
    check_unbounded_transitions(net.transitions);
    check_isolated_places(net.places);
    check_unmarked_sourceless_places(net.places);
    return structure && safe && presets;
}

std::unique_ptr<LoadedStgNet> load_g_stg(const std::string& file_name)
{
    return accept_checked(read_g_file(file_name));
}

std::unique_ptr<LoadedStgNet> load_stg_file(const std::string& file_name)
{
    static const std::unordered_map<std::string, Loader> loaders = {{"g", load_g_stg}};
    const size_t dot = file_name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : file_name.substr(dot + 1);
    auto it = loaders.find(extension);
    if (it == loaders.end()) {
        report_error(unexpected_extension_message(extension));
        return nullptr;
    }
    return it->second(file_name);
}
