#include "platform/pulse/stallwatch.h"

#include "platform/pulse/pulseconnection.h"
#include "platform/serverstall.h"

#include <QTimer>

#include <memory>
#include <utility>

namespace pulse {

namespace {

class StallWatch
{
  public:
    StallWatch() : connection(Connection::Purpose::StallProbe)
    {
        serverstall::Begin();
        connection.onReady = connection.onEnded = [this] { over(); };
    }
    ~StallWatch() { serverstall::End(); }
    StallWatch(const StallWatch &) = delete;
    StallWatch &operator=(const StallWatch &) = delete;

    Connection connection;

  private:
    // Called inside the connection's own callback, where it must not go yet.
    void over();
    bool ending = false;
};

StallWatch *watch = nullptr;

void StallWatch::over()
{
    if (std::exchange(ending, true)) return;
    QTimer::singleShot(0, [this] {
        if (watch == this) watch = nullptr;
        delete this;
    });
}

} // namespace

void WatchStall()
{
    if (watch) return;
    auto started = std::make_unique<StallWatch>();
    if (started->connection.ended()) return; // no connection to watch: nothing is known
    watch = started.release();
    watch->connection.loop().watchInQt(); // may already end the watch
}

} // namespace pulse
