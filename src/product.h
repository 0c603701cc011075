// The product's name and version, as the window, the header and the boxes show them.
#pragma once

constexpr const char* product_name = "Quorvel";

// The version line reads "version %s %s (%s-%s-%s)" with these five values.
constexpr const char* product_version = "0.1.289.1585";
constexpr const char* product_stage = "Alpha";
constexpr const char* product_year = "2008";
constexpr const char* product_month = "11";
constexpr const char* product_day = "17";
