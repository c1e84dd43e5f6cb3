#pragma once
// Loading of component STGs by file name, with the sanity checks.
#include <memory>
#include <string>
#include <variant>

#include "formats/xml_stream.h"
#include "model/stg_net.h"

// Owns the one loaded net.
using LoadedStgNet = std::variant<StgNet>;

// A ".pnml" or ".pnml.gz" name is read as a PNML document of net type
// "STG"; otherwise the extension picks the reader (only "g"). Null after a
// reported error, also when an error check fails. The hint after the error
// for an unfolding (a prefix or a merged process) names `program` as the
// one that takes an STG.
std::unique_ptr<LoadedStgNet> load_stg_file(const std::string& file_name,
                                            const char* program = "dorunt");

std::unique_ptr<LoadedStgNet> load_g_stg(const std::string& file_name);

// Reads a PNML document (through gzip when the name ends with ".gz") and
// loads its net by the net type.
std::unique_ptr<LoadedStgNet> read_pnml_stg_document(const std::string& file_name,
                                                     const char* program = "dorunt");
// Reads the STG of a "net" element of type "STG" and checks it.
std::unique_ptr<LoadedStgNet> load_pnml_stg(const XmlTreeNode* net_element);

// Runs every check in order; true when the error checks passed.
bool check_loaded_stg(const StgNet& net);
