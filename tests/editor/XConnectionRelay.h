// A relay between the X clients of a test and its display, to act at one exact point of a
// client's exchange with the server: it listens as a display of its own (":N", on the
// abstract socket Xlib tries first), forwards every connection to the real display, and runs a
// hook once the first connection (the first client's own, opened before any other), or another
// one chosen, has been sent more than a given number of bytes by the server, before it passes on
// the bytes beyond that: in the middle of a large reply, with the client waiting for it. Cut() ends
// every connection, as a server that goes away does. Available() is false when no display number
// could be taken.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vuno_test
{

// The socket of an X display's name (":5"), and its abstract address (the one Xlib tries first).
inline std::string DisplaySocketName(const std::string& number)
{
  return "/tmp/.X11-unix/X" + number;
}
inline sockaddr_un AbstractAddress(const std::string& name)
{
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  name.copy(address.sun_path + 1, sizeof(address.sun_path) - 2);
  return address;
}
inline socklen_t AddressLength(const sockaddr_un& address)
{
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + strnlen(address.sun_path + 1, 100));
}

// A socket listening as an X display of its own, at a number far above those Xvfb -displayfd
// picks first; `name` is set to it (":640"). -1 when no number could be taken.
inline int ListenAsDisplay(std::string& name)
{
  for (int number = 640; number < 1000; ++number)
  {
    struct stat status;
    if (stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &status) == 0) continue;
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AbstractAddress(DisplaySocketName(std::to_string(number)));
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), AddressLength(address)) == 0 &&
        listen(listener, 16) == 0)
    {
      name = ":" + std::to_string(number);
      return listener;
    }
    close(listener);
  }
  return -1;
}

class XConnectionRelay
{
public:
  // `display` is the real one (":5"). The hook gets the process id of the first connection's
  // client; it runs on a thread of the relay. `watched` counts the connections from 0: another
  // than the first is watched instead (the one a client's library opens later, say).
  XConnectionRelay(const std::string& display, size_t bytes, std::function<void(pid_t)> hook,
                   size_t watched = 0)
      : mRealName(DisplaySocketName(display.substr(1))), mHookBytes(bytes), mHook(std::move(hook)),
        mWatched(watched)
  {
    if (pipe(mWake) != 0) return;
    mListener = ListenAsDisplay(mName);
    if (mListener >= 0) mAcceptor = std::thread([this] { Accept(); });
  }

  ~XConnectionRelay()
  {
    if (mWake[1] >= 0 && write(mWake[1], "x", 1) != 1) mWake[1] = -1;
    if (mAcceptor.joinable()) mAcceptor.join();
    Cut();
    for (std::thread& thread : mForwarders)
      thread.join();
    for (int socket : mSockets)
      close(socket);
    for (int fd : {mListener, mWake[0], mWake[1]})
      if (fd >= 0) close(fd);
  }

  XConnectionRelay(const XConnectionRelay&) = delete;
  XConnectionRelay& operator=(const XConnectionRelay&) = delete;

  bool Available() const { return mListener >= 0; }
  const std::string& Name() const { return mName; }

  void Cut()
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    for (int socket : mSockets)
      shutdown(socket, SHUT_RDWR);
  }

private:
  void Accept()
  {
    for (;;)
    {
      pollfd wait[2] = {{mListener, POLLIN, 0}, {mWake[0], POLLIN, 0}};
      if (poll(wait, 2, -1) < 0 || wait[1].revents != 0) return;
      const int client = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un address = AbstractAddress(mRealName);
      if (connect(server, reinterpret_cast<const sockaddr*>(&address), AddressLength(address)) != 0)
      {
        close(server);
        close(client);
        continue;
      }
      const std::lock_guard<std::mutex> lock(mMutex);
      const bool first = mSockets.empty();
      const bool watched = mSockets.size() == 2 * mWatched;
      if (first)
      {
        ucred peer{};
        socklen_t length = sizeof(peer);
        getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length);
        mFirstClient = peer.pid;
      }
      mSockets.insert(mSockets.end(), {client, server});
      mForwarders.emplace_back([this, client, server] { Forward(client, server, false); });
      mForwarders.emplace_back([this, server, client, watched]
                               { Forward(server, client, watched); });
    }
  }

  // Copies until either end closes, then ends both directions.
  void Forward(int from, int to, bool watched)
  {
    std::vector<char> buffer(65536);
    size_t passed = 0;
    bool hooked = false;
    for (;;)
    {
      const ssize_t got = read(from, buffer.data(), buffer.size());
      if (got <= 0) break;
      passed += size_t(got);
      if (watched && !hooked && passed > mHookBytes)
      {
        hooked = true;
        mHook(mFirstClient);
      }
      ssize_t sent = 0;
      while (sent < got)
      {
        const ssize_t now = send(to, buffer.data() + sent, size_t(got - sent), MSG_NOSIGNAL);
        if (now <= 0) break;
        sent += now;
      }
      if (sent < got) break;
    }
    shutdown(from, SHUT_RDWR);
    shutdown(to, SHUT_RDWR);
  }

  std::string mRealName;
  size_t mHookBytes;
  std::function<void(pid_t)> mHook;
  size_t mWatched;
  int mWake[2] = {-1, -1};
  int mListener = -1;
  std::string mName;
  std::thread mAcceptor;
  std::mutex mMutex;
  std::vector<int> mSockets;
  std::vector<std::thread> mForwarders;
  pid_t mFirstClient = 0;
};

} // namespace vuno_test
