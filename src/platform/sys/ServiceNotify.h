#pragma once
// The notification socket of a service manager that waits for a service to say it is ready
// (systemd's Type=notify): NOTIFY_SOCKET names a datagram socket, by its path or, with a leading
// '@', in the abstract namespace, which takes one datagram per message ("READY=1",
// "STATUS=...", "STOPPING=1").
#include <string>

namespace plat {

class ServiceNotifier {
public:
  // Reads NOTIFY_SOCKET; without it the notifier sends nothing.
  ServiceNotifier();
  ~ServiceNotifier();
  ServiceNotifier(const ServiceNotifier&) = delete;
  ServiceNotifier& operator=(const ServiceNotifier&) = delete;

  bool Active() const { return FFd >= 0; }
  // Sends Message. A manager that does not listen is not the sender's business: nothing raises.
  void Send(const std::string& Message) const;

private:
  int FFd = -1;
  std::string FAddress; // as given, '@' for an abstract name
};

} // namespace plat
