#pragma once
// Loading of PNML-based prefix and merged-process files: the document frame,
// the net types each mode accepts, and the finishers that read the page,
// check the model and wrap it into a LoadedInput.
#include <memory>
#include <string>

#include "formats/xml_stream.h"
#include "model/loaded_input.h"

using LoadedInputPtr = std::unique_ptr<LoadedInput>;

// -D: all four types; -F: all but the STG merged process; the STG modes:
// the STG prefix only. Null after a reported error.
LoadedInputPtr read_pnml_for_deadlock(const std::string& file_name);
LoadedInputPtr read_pnml_for_predicate(const std::string& file_name);
LoadedInputPtr read_pnml_for_stg_modes(const std::string& file_name);

// Each reads the outer `net` element into its model, runs the checks and
// returns the loaded input, or null. When `document` (the one holding
// `net_element`) is given, it is released before the checks.
LoadedInputPtr finish_pnml_pn_prefix(const XmlTreeNode* net_element,
                                     XmlTreePtr* document = nullptr);
LoadedInputPtr finish_pnml_stg_prefix(const XmlTreeNode* net_element,
                                      XmlTreePtr* document = nullptr);
LoadedInputPtr finish_pnml_stg_prefix_stg_modes(const XmlTreeNode* net_element,
                                                XmlTreePtr* document = nullptr);
LoadedInputPtr finish_pnml_pn_merged_process(const XmlTreeNode* net_element,
                                             XmlTreePtr* document = nullptr);
LoadedInputPtr finish_pnml_stg_merged_process(const XmlTreeNode* net_element,
                                              XmlTreePtr* document = nullptr);

// The document's `net` element after the frame checks (pnml first under the
// document, net first under pnml, a type attribute), or null after a
// reported error. Names the document node "ROOT".
const XmlTreeNode* find_pnml_net(XmlTree& document);
