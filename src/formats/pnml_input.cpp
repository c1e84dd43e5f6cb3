/*
 * Opens a PNML file, checks its outer frame and hands the `net` element to the finisher that its
 * type attribute selects from the current mode's table. The finisher fills a model through a page
 * reader, lets go of the document, runs the checks and moves the model into a LoadedInput. A
 * failure at any step comes out as a null pointer. A further net type needs a finisher built on
 * finish_model and a row in each mode table that is to accept it.
 */
#include "formats/pnml_input.h"

#include <cstring>
#include <utility>

#include "runtime/messages.h"
#include "formats/pnml_net_reader.h"
#include "formats/pnml_prefix_reader.h"
#include "formats/xml_reading.h"
#include "model/net_checks.h"
#include "model/stg_check.h"

namespace {

using Finisher = LoadedInputPtr (*)(const XmlTreeNode*, XmlTreePtr*);

// The type text is compared exactly, so a difference in case or spacing makes a file unacceptable
// to the mode.
struct AcceptedType {
    const char* type;
    Finisher finish;
};

// `net_element` points into the document, so nothing may use it after the reset; the page reader
// has finished with it by then. With a null `document` the caller keeps the tree.
template <class Model, class ReadPage>
LoadedInputPtr finish_model(const XmlTreeNode* net_element, XmlTreePtr* document,
                            ReadPage read_page, bool stg_check)
{
    Model model;
    {
        // The identifier map has its own block so that it is gone before the document whose texts
        // it was given as keys.
        XmlIdMap ids;
        if (!read_page(model, ids, net_element))
            return nullptr;
    }
    // The model holds copies of everything it needs from the document.
    if (document)
        document->reset();
    // `if constexpr` leaves the check_stg call out of the instances for other models, which
    // `stg_check` alone could not do.
    if constexpr (std::is_same_v<Model, StgPrefix>) {
        if (stg_check && !check_stg(model))
            return nullptr;
    }
    if (!run_net_checks(model))
        return nullptr;
    return std::make_unique<LoadedInput>(std::in_place_type<Model>, std::move(model));
}

template <size_t N>
LoadedInputPtr read_pnml_document(const std::string& file_name, const AcceptedType (&table)[N])
{
    XmlTreePtr document = open_xml_input(file_name);
    if (!document)
        return nullptr;
    const XmlTreeNode* net = find_pnml_net(*document);
    if (!net)
        return nullptr;
    // The attribute exists, since find_pnml_net requires it. Its text lies in the document, which
    // the finisher may release, so `type` is not read after that call.
    const char* type = net->first_attribute("type")->value();
    for (const AcceptedType& accepted : table)
        if (strcmp(accepted.type, type) == 0)
            return accepted.finish(net, &document);
    report_error(unexpected_net_type_message(type));
    if (strcmp(type, "STG") == 0) {
        report_hint("this is an STG, not its unfolding: make a prefix with holvar (holvar " +
                    file_name + " prefix.pnml)");
    } else {
        // The address test holds for the first row alone, so the separator stands between the
        // types and not before the first.
        std::string taken = "the current mode takes only these net types: ";
        for (const AcceptedType& accepted : table)
            taken += std::string(&accepted == table ? "" : ", ") + accepted.type;
        report_hint(taken);
    }
    return nullptr;
}

const AcceptedType kDeadlockTypes[] = {
    {"branching_process:low_level_net", finish_pnml_pn_prefix},
    {"branching_process:STG", finish_pnml_stg_prefix},
    {"merged_process:low_level_net", finish_pnml_pn_merged_process},
    {"merged_process:STG", finish_pnml_stg_merged_process},
};

const AcceptedType kPredicateTypes[] = {
    {"branching_process:low_level_net", finish_pnml_pn_prefix},
    {"branching_process:STG", finish_pnml_stg_prefix},
    {"merged_process:low_level_net", finish_pnml_pn_merged_process},
};

const AcceptedType kStgModeTypes[] = {
    {"branching_process:STG", finish_pnml_stg_prefix_stg_modes},
};

}  // namespace

const XmlTreeNode* find_pnml_net(XmlTree& document)
{
    // The root gets its name first because the error messages below describe it.
    document.name_root();
    // The lookup names no element, so a `pnml` element behind another child of the root is
    // rejected rather than searched for.
    const XmlTreeNode* pnml = document.first_node();
    if (!pnml) {
        report_error(xml_no_children_message(&document.root()));
        return nullptr;
    }
    if (pnml->type() != XML_TREE_ELEMENT || strcmp(pnml->name(), "pnml") != 0) {
        report_error(xml_missing_child_message(&document.root(), "pnml"));
        return nullptr;
    }
    const XmlTreeNode* net = pnml->first_node();
    if (!net) {
        report_error(xml_no_children_message(pnml));
        return nullptr;
    }
    if (net->type() != XML_TREE_ELEMENT || strcmp(net->name(), "net") != 0) {
        report_error(xml_missing_child_message(pnml, "net"));
        return nullptr;
    }
    if (!require_attribute(net, "type"))
        return nullptr;
    return net;
}

LoadedInputPtr finish_pnml_pn_prefix(const XmlTreeNode* net_element, XmlTreePtr* document)
{
    return finish_model<PnPrefix>(net_element, document, read_pnml_pn_prefix, false);
}

LoadedInputPtr finish_pnml_stg_prefix(const XmlTreeNode* net_element, XmlTreePtr* document)
{
    return finish_model<StgPrefix>(net_element, document, read_pnml_stg_prefix, true);
}

LoadedInputPtr finish_pnml_stg_prefix_stg_modes(const XmlTreeNode* net_element,
                                                XmlTreePtr* document)
{
    return finish_pnml_stg_prefix(net_element, document);
}

LoadedInputPtr finish_pnml_pn_merged_process(const XmlTreeNode* net_element, XmlTreePtr* document)
{
    return finish_model<PnMergedProcess>(net_element, document, read_pnml_pn_merged_process, false);
}

LoadedInputPtr finish_pnml_stg_merged_process(const XmlTreeNode* net_element, XmlTreePtr* document)
{
    return finish_model<StgMergedProcess>(net_element, document, read_pnml_stg_merged_process,
                                          false);
}

LoadedInputPtr read_pnml_for_deadlock(const std::string& file_name)
{
    return read_pnml_document(file_name, kDeadlockTypes);
}

LoadedInputPtr read_pnml_for_predicate(const std::string& file_name)
{
    return read_pnml_document(file_name, kPredicateTypes);
}

LoadedInputPtr read_pnml_for_stg_modes(const std::string& file_name)
{
    return read_pnml_document(file_name, kStgModeTypes);
}
