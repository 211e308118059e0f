#pragma once
// Registers the account folder's pages with the session: the cloud welcome screen's slot and
// the pages the sign-in flow opens (self-registration, activation, password reset). Once,
// before serving.
void RegisterAccountScreens();
