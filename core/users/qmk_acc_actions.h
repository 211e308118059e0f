#pragma once
// One-time action codes for links in mails ("?acc=<code>"): 160 random bits, stored only as
// a SHA-256 digest, valid until they expire. The count is the number of openings allowed;
// mode "single" spends the code as soon as its action completes.

#include <chrono>
#include <string>

class varn_client;

class qmk_acc_actions {
 public:
  explicit qmk_acc_actions(varn_client& client);

  // Lifetime of codes created from now on (default three days).
  void set_lifetime(std::chrono::seconds lifetime) { lifetime_ = lifetime; }

  // Stores a new record and gives its code; 0 when `count` is below 1 or storing failed.
  int create_acc(const std::string& action, const std::string& param, const std::string& mode, int count,
                 const std::string& email, const std::string& uid, const std::string& object_kind,
                 const std::string& object_key, std::string& code);
  // Takes one opening of the code and loads its record; 0 for an unknown, expired, spent or
  // used-up code (nothing is counted then). Taking the opening here, in one statement, keeps
  // two simultaneous openings from both passing the last allowed one.
  int load_acc(const std::string& code);
  // Adds the text ("OPEN:IP[…]:DATE[…]\r\n") to the record's log of openings.
  int update_acc_counter(const std::string& code, const std::string& text);
  // The action of the code is done: a "single" code is spent from now on. 0 for an unknown,
  // expired or already spent code, so the caller can refuse a second completion.
  int set_acc_completed(const std::string& code);

  // The loaded record.
  const std::string& action() const { return action_; }
  const std::string& param() const { return param_; }
  const std::string& mode() const { return mode_; }
  const std::string& email() const { return email_; }
  const std::string& user_id() const { return user_id_; }
  const std::string& object_kind() const { return object_kind_; }
  const std::string& object_key() const { return object_key_; }
  int openings_left() const { return openings_left_; }

 private:
  int ClaimOpening(const std::string& hash);
  void LoadRecord(const std::string& hash);

  varn_client& client_;
  std::chrono::seconds lifetime_{std::chrono::hours(72)};
  std::string action_, param_, mode_, email_, user_id_, object_kind_, object_key_;
  int openings_left_ = 0;
};
