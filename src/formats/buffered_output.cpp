/*
 * Passes held text to the stream and empties the buffer even after a failure.
 */
#include "formats/buffered_output.h"

bool BufferedOutput::drain()
{
    if (!failed_ && !buffer_.empty() &&
        fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size())
        failed_ = true;
    buffer_.clear();
    return !failed_;
}
