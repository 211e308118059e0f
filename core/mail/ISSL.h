#pragma once
// The TLS settings of an IMAP connection. Protocol codes 0 to 4 all mean TLS 1.2 or newer:
// the older protocols the codes name are not in OpenSSL 3.

class ISSL {
 public:
  void SetEnabled(int enabled) { enabled_ = enabled != 0; }
  void SetUseStartTLS(int starttls) { starttls_ = starttls != 0; }
  void SetProtocol(int protocol) { protocol_ = protocol; }
  // The client picks the mode by the port: TLS from the start on 993, else STARTTLS when the
  // server offers it.
  void SetAutosetPortAndSSL(int autoset) { autoset_ = autoset != 0; }

  bool enabled() const { return enabled_; }
  bool starttls() const { return starttls_; }
  int protocol() const { return protocol_; }
  bool autoset() const { return autoset_; }

 private:
  bool enabled_ = false;
  bool starttls_ = false;
  int protocol_ = 0;
  bool autoset_ = false;
};
