#pragma once
// A small page receiver for the upload tests, on the kit's HTTP host: it keeps every request
// it gets (target, headers in order, body) and answers "received" (or the status the test
// chooses per request, with "refused"). It can be stopped and started again on the same
// port, and serve over TLS with a certificate of its own.

#include <webui/web/HttpHost.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct ReceivedUpload {
  webui::HttpRequest request;
  // The query's parameters.
  std::map<std::string, std::string> parameters;
};

class PageReceiver {
 public:
  struct Tls {
    std::string certificate;
    std::string key;
  };

  // Port 0 takes a free one; the same port is taken again after a Stop.
  void Start(int port = 0, const Tls* tls = nullptr) {
    webui::HttpHost::Options options;
    options.httpAddress = options.httpsAddress = "127.0.0.1";
    if (tls) {
      options.httpsPort = port;
      options.certificateFile = tls->certificate;
      options.privateKeyFile = tls->key;
    } else {
      options.httpPort = port;
    }
    host_ = std::make_unique<webui::HttpHost>(
        options,
        [this](webui::HttpRequest request, webui::HttpHost::Responder respond) {
          respond(Answer(Keep(std::move(request))));
        },
        [](const webui::HttpRequest&) { return std::uint64_t{64} << 20; });
    host_->start();
    port_ = tls ? host_->httpsPort() : host_->httpPort();
  }
  void Stop() { host_.reset(); }
  // The status of the answer to each request, given the uploads so far (the request's last).
  void AnswerWith(std::function<int(const std::vector<ReceivedUpload>&)> status) {
    std::lock_guard lock(mutex_);
    status_ = std::move(status);
  }
  int Port() const { return port_; }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The uploads so far, once there are at least count of them (or after 20 s).
  std::vector<ReceivedUpload> WaitFor(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return uploads_.size() >= count; });
    return uploads_;
  }
  std::vector<ReceivedUpload> Uploads() {
    std::lock_guard lock(mutex_);
    return uploads_;
  }

 private:
  // The uploads so far, this one last.
  std::vector<ReceivedUpload> Keep(webui::HttpRequest request) {
    ReceivedUpload upload;
    std::string query = request.query;
    for (size_t start = 0; start <= query.size();) {
      size_t end = query.find('&', start);
      if (end == std::string::npos) end = query.size();
      std::string pair = query.substr(start, end - start);
      size_t equals = pair.find('=');
      if (equals != std::string::npos) upload.parameters[pair.substr(0, equals)] = pair.substr(equals + 1);
      start = end + 1;
    }
    upload.request = std::move(request);
    std::lock_guard lock(mutex_);
    uploads_.push_back(std::move(upload));
    changed_.notify_all();
    return uploads_;
  }

  webui::HttpResponse Answer(const std::vector<ReceivedUpload>& uploads) {
    webui::HttpResponse response;
    {
      std::lock_guard lock(mutex_);
      if (status_) response.status = status_(uploads);
    }
    response.body = response.status / 100 == 2 ? "received" : "refused";
    return response;
  }

  std::unique_ptr<webui::HttpHost> host_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ReceivedUpload> uploads_;
  std::function<int(const std::vector<ReceivedUpload>&)> status_;
};
