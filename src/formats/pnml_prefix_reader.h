#pragma once
// Pages of PNML-based prefixes and merged processes: the unfolded net inside
// `original_net`, then the conditions, events and arcs of the page.
#include "formats/xml_id_map.h"
#include "formats/xml_stream.h"
#include "model/merged_process.h"
#include "model/prefix.h"

// Each reads the whole `net` element of its document type into an empty
// model; false after a reported error.
bool read_pnml_pn_prefix(PnPrefix& prefix, XmlIdMap& ids, const XmlTreeNode* net_element);
bool read_pnml_stg_prefix(StgPrefix& prefix, XmlIdMap& ids, const XmlTreeNode* net_element);
bool read_pnml_pn_merged_process(PnMergedProcess& process, XmlIdMap& ids,
                                 const XmlTreeNode* net_element);
bool read_pnml_stg_merged_process(StgMergedProcess& process, XmlIdMap& ids,
                                  const XmlTreeNode* net_element);

// The place of a condition or the transition of an event, from the
// element's `originalNode` child.
bool read_original_node(Place*& target, const XmlIdMap& ids, const XmlTreeNode* element);
bool read_original_node(StgPlace*& target, const XmlIdMap& ids, const XmlTreeNode* element);
bool read_original_node(Transition*& target, const XmlIdMap& ids, const XmlTreeNode* element);
bool read_original_node(StgTransition*& target, const XmlIdMap& ids, const XmlTreeNode* element);

// An event's cut-off mark from its `cut-off` child.
bool read_cutoff(CutoffInfo<Event>& cutoff, const XmlIdMap& ids, const XmlTreeNode* element);
bool read_cutoff(CutoffInfo<StgEvent>& cutoff, const XmlIdMap& ids, const XmlTreeNode* element);
