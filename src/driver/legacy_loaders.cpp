/*
 * Turns a file name into a raw model, or into a checked model wrapped for the mode drivers. The
 * openers share one template that opens the stream, runs the given reader and closes the stream
 * whether or not a model came back. The loaders pass the opener's result on to the net checks.
 */
#include "driver/legacy_loaders.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "runtime/messages.h"
#include "formats/mci_format.h"
#include "formats/mci_stg.h"
#include "formats/mp_reader.h"
#include "model/net_checks.h"

namespace {

template <class Model, class Read>
Model* open_and_read(const std::string& file_name, Read read)
{
    FILE* stream = fopen(file_name.c_str(), "rb");
    if (!stream) {
        report_error(cannot_open_input_message(file_name));
        return nullptr;
    }
    Model* model = read(stream, file_name);
    fclose(stream);
    return model;
}

// Takes ownership of the raw pointer, which may be null. A model that fails the checks is deleted
// on return; one that passes is moved into the variant.
template <class Model>
LoadedInputPtr check_and_wrap(Model* read)
{
    std::unique_ptr<Model> model(read);
    if (!model || !run_net_checks(*model))
        return nullptr;
    return std::make_unique<LoadedInput>(std::in_place_type<Model>, std::move(*model));
}

}  // namespace

PnPrefix* open_mci_pn_prefix(const std::string& file_name)
{
    return open_and_read<PnPrefix>(file_name, read_mci_pn_prefix);
}

StgPrefix* open_mci_stg_prefix(const std::string& file_name)
{
    return open_and_read<StgPrefix>(file_name, load_mci_stg);
}

PnMergedProcess* open_mp_pn_merged_process(const std::string& file_name)
{
    return open_and_read<PnMergedProcess>(file_name, read_mp_pn);
}

LoadedInputPtr load_mci_pn_prefix(const std::string& file_name)
{
    return check_and_wrap(open_mci_pn_prefix(file_name));
}

LoadedInputPtr load_mci_stg_prefix(const std::string& file_name)
{
    return check_and_wrap(open_mci_stg_prefix(file_name));
}

LoadedInputPtr load_mp_pn_merged_process(const std::string& file_name)
{
    return check_and_wrap(open_mp_pn_merged_process(file_name));
}
