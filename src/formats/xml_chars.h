#pragma once

// XML white space: space, tab, carriage return, line feed.
constexpr bool xml_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
