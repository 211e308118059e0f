// The desktop scanning client: the local endpoint on 127.0.0.1:9003, SANE scanning and the
// page upload (scanclient/).

#include <scanclient/WebClientHost.h>

int main(int argc, char** argv) {
  WebClientHost host;
  return host.Run(argc, argv);
}
