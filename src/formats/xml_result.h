#pragma once
// Copies of texts and numbers into a result document's memory pool, so that
// nodes can point at them for as long as the document lives.
#include <cstdint>
#include <string>

#include "formats/xml_stream.h"

char* xml_pool_string(XmlDocument& document, const std::string& text);
char* xml_pool_uint(XmlDocument& document, uint32_t value);
char* xml_pool_uint64(XmlDocument& document, uint64_t value);
