#pragma once
// The station variables: the signed-in user and the parts of the station's clock, written in
// texts as "%name%" (docs/core.md lists them with their formats). varn_client answers them
// through vnx_get_variable_value, so ParseVarnString expands them too.

#include <chrono>
#include <string>
#include <vector>

class varn_client;

// The names, without percent signs, in the order the variables reference lists them.
const std::vector<std::string>& StationVariableNames();

// Nonzero when `name` is a station variable; its value at `now` in `value`.
int StationVariableValue(varn_client& client, const std::string& name, std::chrono::system_clock::time_point now,
                         std::string& value);
