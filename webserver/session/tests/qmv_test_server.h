#pragma once
// The common part of the browser tests' servers: the session object with a test screen in
// the dashboard's slot, started from argv, "listening on N" printed, run until SIGTERM/SIGINT.

#include <webserver/session/qmk_screen.h>

#include <TestClient.h>

#include <functional>
#include <string>

class varn_client;

// Creates the user (mail "<name>@example.org", password "<name>-pass") unless it exists.
void EnsureTestUser(varn_client& client, const std::string& name, const std::string& type);

// Runs `body` and returns its code; an exception is printed under `program` and gives 1.
int RunGuarded(const char* program, const std::function<int()>& body);

// Runs `prepare`, then the server with `screen` on the dashboard; returns the exit code.
int RunQmvTestServer(int argc, char* argv[], const char* program, const std::function<bool()>& prepare,
                     qmk_screen_factory screen);
