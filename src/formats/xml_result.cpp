/*
 * Places texts and decimal numbers in a document's memory pool and returns the pooled,
 * zero-terminated copies.
 */
#include "formats/xml_result.h"

#include <cstdio>
#include <cstring>

char* xml_pool_string(XmlDocument& document, const std::string& text)
{
    // Measured up to the first zero byte. With the terminator added, the size asked for is at
    // least 1; rapidxml takes 0 as a request to measure the source, which is null here.
    size_t length = strlen(text.c_str());
    char* pooled = document.allocate_string(nullptr, length + 1);
    memcpy(pooled, text.c_str(), length);
    pooled[length] = '\0';
    return pooled;
}

char* xml_pool_uint(XmlDocument& document, uint32_t value)
{
    char buffer[21];
    snprintf(buffer, sizeof buffer, "%u", value);
    return document.allocate_string(buffer);
}

char* xml_pool_uint64(XmlDocument& document, uint64_t value)
{
    // Room for the 20 digits of the largest 64-bit value and the terminator.
    char buffer[21];
    snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(value));
    return document.allocate_string(buffer);
}
