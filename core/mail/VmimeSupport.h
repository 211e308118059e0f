#pragma once
// What the core's SMTP and IMAP clients share on vmime: the platform handler set once, a
// time limit on a server that stops answering, and a certificate verifier that trusts the
// system's roots plus an optional CA file of the station.

#include <vmime/vmime.hpp>

#include <string>

void InitVmime();
vmime::shared_ptr<vmime::net::timeoutHandlerFactory> MailTimeouts();
// The system's roots, and the certificates of `ca_file` when it is not empty.
vmime::shared_ptr<vmime::security::cert::certificateVerifier> MailCertificateVerifier(const std::string& ca_file);
