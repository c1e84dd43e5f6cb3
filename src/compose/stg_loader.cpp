/*
 * Turns a file name into a checked net: the ending selects the .g or the PNML route, the route
 * parses the text, and both finish in accept_checked, which lets a net through only if the
 * required checks hold. A null result from any stage is passed straight up to the caller.
 */
#include "compose/stg_loader.h"

#include <unordered_map>

#include "compose/g_reader.h"
#include "formats/pnml_input.h"
#include "formats/pnml_net_reader.h"
#include "formats/xml_reading.h"
#include "runtime/messages.h"
#include "model/stg_net_checks.h"

namespace {

using Loader = std::unique_ptr<LoadedStgNet> (*)(const std::string&);

std::unique_ptr<LoadedStgNet> accept_checked(std::unique_ptr<StgNet> net)
{
    if (!net || !check_loaded_stg(*net))
        return nullptr;
    // The contents move into the new object; the emptied StgNet is freed on return.
    return std::make_unique<LoadedStgNet>(std::move(*net));
}

}  // namespace

bool check_loaded_stg(const StgNet& net)
{
    // Results are stored before they are combined, so a failed check doesn't keep the later ones
    // from running. The last four checks have no influence on the result.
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

std::unique_ptr<LoadedStgNet> load_pnml_stg(const XmlTreeNode* net_element)
{
    auto net = std::make_unique<StgNet>();
    XmlIdMap ids;
    if (!read_pnml_stg(*net, ids, net_element))
        return nullptr;
    return accept_checked(std::move(net));
}

std::unique_ptr<LoadedStgNet> read_pnml_stg_document(const std::string& file_name,
                                                     const char* program)
{
    using NetLoader = std::unique_ptr<LoadedStgNet> (*)(const XmlTreeNode*);
    // Keyed by the net's type attribute; a type not listed here is rejected below.
    static const std::unordered_map<std::string, NetLoader> net_types = {{"STG", load_pnml_stg}};
    XmlTreePtr document = open_xml_input(file_name);
    if (!document)
        return nullptr;
    const XmlTreeNode* net = find_pnml_net(*document);
    if (!net)
        return nullptr;
    const std::string type = net->first_attribute("type")->value();
    auto it = net_types.find(type);
    if (it == net_types.end()) {
        report_error(unexpected_net_type_message(type));
        // These two type prefixes get an extra hint, but the load fails for them like for other
        // unknown types.
        const bool prefix = type.rfind("branching_process:", 0) == 0;
        if (prefix || type.rfind("merged_process:", 0) == 0)
            report_hint(std::string("this file is already ") +
                        (prefix ? "an unfolding prefix" : "a merged process") +
                        ", which kelvix reads: " + program +
                        " takes an STG (a .g file, or a .pnml file of net type STG)");
        return nullptr;
    }
    return it->second(net);
}

std::unique_ptr<LoadedStgNet> load_stg_file(const std::string& file_name, const char* program)
{
    // Tested before the table because the text after the last dot of "x.pnml.gz" is just "gz".
    if (ends_with(file_name, ".pnml") || ends_with(file_name, ".pnml.gz"))
        return read_pnml_stg_document(file_name, program);
    static const std::unordered_map<std::string, Loader> loaders = {{"g", load_g_stg}};
    // "dir/x.g" gives "g". A name without a dot gives an empty extension, which has no loader and
    // ends in the error below.
    const size_t dot = file_name.rfind('.');
    const std::string extension =
        dot == std::string::npos ? std::string() : file_name.substr(dot + 1);
    auto it = loaders.find(extension);
    if (it == loaders.end()) {
        report_error(unexpected_extension_message(extension));
        return nullptr;
    }
    return it->second(file_name);
}
