// SPDX-License-Identifier: GPL-3.0-or-later
#include "soundcard/PulseSoundSource.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <pulse/pulseaudio.h>

#include <functional>
#include <vector>

namespace {

// How long a question to the server may take before it counts as not answering: a server
// that is up answers within milliseconds, and the window waits for the answer.
constexpr pa_usec_t AnswerTimeoutUsec = 3 * PA_USEC_PER_SEC;

// The server hands captured audio on in blocks of about this length; short enough that a
// frame's last digit reaches the decoder well within the window's two seconds.
constexpr pa_usec_t FragmentUsec = 50 * PA_USEC_PER_MSEC;

// Translations are looked up under the context "PulseSoundSource".
QString Tr(const char* text)
{
    return QCoreApplication::translate("PulseSoundSource", text);
}

// The library's message for the context's last error, read as UTF-8.
QString ContextError(pa_context* context)
{
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

// Waits, with the loop locked, until done() holds or the server took too long to answer.
class BoundedWait {
public:
    // Built with the loop locked, as each use here does: the timer is set on the loop's own event
    // API, due AnswerTimeoutUsec from now.
    explicit BoundedWait(pa_threaded_mainloop* mainloop) : loop(mainloop)
    {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        timeval due{};
        // pa_gettimeofday fills due with the current time and returns it; pa_timeval_add then
        // moves it on by three seconds.
        pa_timeval_add(pa_gettimeofday(&due), AnswerTimeoutUsec);
        timer = api->time_new(api, &due, &BoundedWait::OnTimeout, this);
    }
    // Freeing the timer keeps one that has not fired from calling OnTimeout on a wait that no
    // longer exists.
    ~BoundedWait() { pa_threaded_mainloop_get_api(loop)->time_free(timer); }
    BoundedWait(const BoundedWait&) = delete;
    BoundedWait& operator=(const BoundedWait&) = delete;

    // False when the time ran out first.
    bool Until(const std::function<bool()>& done)
    {
        // pa_threaded_mainloop_wait lets go of the lock and sleeps until a callback signals. Each
        // callback in this file signals, so every answer or change of state checks done again.
        // Since done is checked before timedOut, an answer that comes in together with the timeout
        // still counts.
        while (!done()) {
            if (timedOut) {
                return false;
            }
            pa_threaded_mainloop_wait(loop);
        }
        return true;
    }

private:
    // Runs on the loop's thread. It sets the flag and then signals, so that the sleeping Until
    // wakes and returns false.
    static void OnTimeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
    {
        auto* wait = static_cast<BoundedWait*>(self);
        wait->timedOut = true;
        pa_threaded_mainloop_signal(wait->loop, 0);
    }

    pa_threaded_mainloop* loop;
    pa_time_event* timer = nullptr;
    bool timedOut = false;
};

bool OperationDone(pa_operation* operation)
{
    // An operation that is done or cancelled counts as finished.
    return pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
}

} // namespace

PulseSoundSource::PulseSoundSource() = default;

// The stream is closed before its context and the loop it runs on are freed.
PulseSoundSource::~PulseSoundSource()
{
    Stop();
    Disconnect();
}

// A connection of its own that the probe's destructor closes on return; its error text is dropped.
bool PulseSoundSource::ServerAnswers()
{
    PulseSoundSource probe;
    QString error;
    return probe.Connect(error);
}

bool PulseSoundSource::Connect(QString& error)
{
    // The context's state changes on the loop's thread, so it is read with the lock held.
    if (loop != nullptr) {
        pa_threaded_mainloop_lock(loop);
        const bool ready = context != nullptr && pa_context_get_state(context) == PA_CONTEXT_READY;
        pa_threaded_mainloop_unlock(loop);
        if (ready) {
            return true;
        }
        // The server went away since: a new connection finds it again once it is back.
        Disconnect();
    }
    // Each new connection runs a loop thread of its own.
    loop = pa_threaded_mainloop_new();
    if (loop == nullptr || pa_threaded_mainloop_start(loop) < 0) {
        error = Tr("the sound system's client library could not start");
        Disconnect();
        return false;
    }
    pa_threaded_mainloop_lock(loop);
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Kelvory");
    bool ready = false;
    if (context == nullptr) {
        error = Tr("the sound system's client library could not start");
    } else {
        // The state callback signals the loop, which wakes the wait below.
        pa_context_set_state_callback(context, &PulseSoundSource::OnContextState, this);
        // No autospawn: a sound server that is not running is told as such, not started.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            error = Tr("no sound server answers (%1)").arg(ContextError(context));
        } else {
            BoundedWait wait(loop);
            // Waits until the context is ready or has failed or ended; PA_CONTEXT_IS_GOOD is false
            // for failed and terminated.
            const bool answered = wait.Until([this] {
                return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) ||
                       pa_context_get_state(context) == PA_CONTEXT_READY;
            });
            ready = answered && pa_context_get_state(context) == PA_CONTEXT_READY;
            if (!ready) {
                // A timeout and a refusal get different messages; only a refusal has a library
                // error to name.
                error = answered ? Tr("no sound server answers (%1)").arg(ContextError(context))
                                 : Tr("the sound server does not answer");
            } else if (inputsChanged) {
                // A server that came back is watched again, as the one before was.
                Subscribe();
            }
        }
    }
    // Disconnect takes the lock itself and stops the thread, so the lock is let go first.
    pa_threaded_mainloop_unlock(loop);
    if (!ready) {
        Disconnect();
    }
    return ready;
}

void PulseSoundSource::Disconnect()
{
    // Called from the destructor and from failed connects, this also covers the case where nothing
    // was ever connected.
    if (loop == nullptr) {
        return;
    }
    pa_threaded_mainloop_lock(loop);
    if (context != nullptr) {
        // The callbacks are cleared first, so nothing reaches this object while the context
        // closes.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    // A null loop marks "not connected", which Connect, Stop and WatchInputs test.
    loop = nullptr;
}

SoundInputList PulseSoundSource::Inputs()
{
    SoundInputList list;
    if (!Connect(list.error)) {
        return list;
    }
    pa_threaded_mainloop_lock(loop);
    // One pointer carries both the list and the object whose loop gets signalled. It lives on this
    // stack, so both operations are cancelled before return.
    struct Query {
        PulseSoundSource* source;
        SoundInputList* list;
    } query{this, &list};

    pa_operation* sources = pa_context_get_source_info_list(
        context,
        [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            // The list callback is called once for each source and then once with eol set. Each
            // call signals, so Until looks at both operations again.
            if (eol == 0 && info != nullptr) {
                // The third field is true for the monitor of an output.
                q->list->inputs.append({QString::fromUtf8(info->name),
                                        QString::fromUtf8(info->description),
                                        info->monitor_of_sink != PA_INVALID_INDEX});
            }
            pa_threaded_mainloop_signal(q->source->loop, 0);
        },
        &query);
    pa_operation* server = pa_context_get_server_info(
        context,
        [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            // With no default source named, defaultId stays as it was built.
            if (info != nullptr && info->default_source_name != nullptr) {
                q->list->defaultId = QString::fromUtf8(info->default_source_name);
            }
            pa_threaded_mainloop_signal(q->source->loop, 0);
        },
        &query);
    BoundedWait wait(loop);
    // A request that could not be sent counts as unanswered, and Until is not entered.
    const bool answered = sources != nullptr && server != nullptr && wait.Until([&] {
        return OperationDone(sources) && OperationDone(server);
    });
    // Cancelling a finished operation changes nothing. Cancelling one still running after a
    // timeout keeps its callback from writing into query once it is gone.
    for (pa_operation* operation : {sources, server}) {
        if (operation != nullptr) {
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
        }
    }
    pa_threaded_mainloop_unlock(loop);
    if (!answered) {
        // A timeout throws away a partial list: if 2 of 5 sources had come in, the caller gets
        // none, only the error.
        list = {};
        list.error = Tr("the sound server does not answer");
    }
    return list;
}

bool PulseSoundSource::Start(const QString& inputId, const Handlers& newHandlers, QString& error)
{
    // Any earlier stream and its handlers are cleared before the new ones are set.
    Stop();
    if (!Connect(error)) {
        return false;
    }
    pa_threaded_mainloop_lock(loop);
    // Mono 32-bit float samples in the machine's byte order, at CaptureRateHz.
    const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(CaptureRateHz), 1};
    stream = pa_stream_new(context, "AO-7 beacon", &sampleFormat, nullptr);
    bool ready = false;
    if (stream == nullptr) {
        error = ContextError(context);
    } else {
        handlers = newHandlers;
        // Each started stream reports a loss at most once.
        lostReported = false;
        pa_stream_set_state_callback(stream, &PulseSoundSource::OnStreamState, this);
        pa_stream_set_read_callback(stream, &PulseSoundSource::OnStreamRead, this);
        pa_stream_set_moved_callback(stream, &PulseSoundSource::OnStreamMoved, this);
        pa_buffer_attr attributes{};
        // The fields left at -1 are the server's choice.
        attributes.maxlength = static_cast<uint32_t>(-1);
        // At a rate of 48000 Hz, 50 ms is 2400 samples of 4 bytes each, which gives 9600 bytes.
        attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(FragmentUsec, &sampleFormat));
        attributes.tlength = attributes.prebuf = attributes.minreq = static_cast<uint32_t>(-1);
        // An empty inputId passes a null device, meaning the server's default input.
        const QByteArray device = inputId.toUtf8();
        // Not PA_STREAM_DONT_MOVE: when the input goes away, the server moves the stream to
        // the input that takes its place, and listening goes on there.
        if (pa_stream_connect_record(stream, inputId.isEmpty() ? nullptr : device.constData(),
                                     &attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
            error = ContextError(context);
        } else {
            BoundedWait wait(loop);
            // Waits until the stream has left its creating states: ready, failed or terminated.
            const bool answered = wait.Until([this] {
                return pa_stream_get_state(stream) != PA_STREAM_CREATING &&
                       pa_stream_get_state(stream) != PA_STREAM_UNCONNECTED;
            });
            ready = answered && pa_stream_get_state(stream) == PA_STREAM_READY;
            if (!ready) {
                error = answered ? ContextError(context) : Tr("the sound server does not answer");
            }
        }
    }
    if (ready) {
        // InputInUse may read this from another thread. It holds the device actually opened, which
        // is the default's own name when inputId was empty.
        const QMutexLocker lock(&inUseMutex);
        inUse = QString::fromUtf8(pa_stream_get_device_name(stream));
        // Set last: reads that arrive before it are dropped, not handed on.
        streaming = true;
    }
    pa_threaded_mainloop_unlock(loop);
    if (!ready) {
        // Frees the half-made stream and clears the handlers; the connection stays.
        Stop();
    }
    return ready;
}

void PulseSoundSource::Stop()
{
    if (loop == nullptr) {
        return;
    }
    pa_threaded_mainloop_lock(loop);
    // Cleared first, so neither reads nor ReportLost reach the handlers from here on.
    streaming = false;
    if (stream != nullptr) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_set_moved_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    handlers = {};
    pa_threaded_mainloop_unlock(loop);
}

void PulseSoundSource::WatchInputs(std::function<void()> changed)
{
    // Stored only; Connect subscribes once it is ready and inputsChanged is set.
    if (loop == nullptr) {
        // No connection yet: the next one subscribes.
        inputsChanged = std::move(changed);
        return;
    }
    pa_threaded_mainloop_lock(loop);
    inputsChanged = std::move(changed);
    // Only a ready context can subscribe. An empty function just replaces the stored one, and the
    // event callback then does nothing.
    if (inputsChanged && context != nullptr && pa_context_get_state(context) == PA_CONTEXT_READY) {
        Subscribe();
    }
    pa_threaded_mainloop_unlock(loop);
}

void PulseSoundSource::Subscribe()
{
    // Both callers hold the lock and have a ready context.
    pa_context_set_subscribe_callback(
        context,
        [](pa_context*, pa_subscription_event_type_t event, uint32_t, void* self) {
            auto* source = static_cast<PulseSoundSource*>(self);
            // The event packs a facility and a type, split here by their masks.
            const unsigned facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
            const unsigned kind = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
            // Only inputs that come or go: a change of an input's state or volume leaves the
            // list as it is.
            if (facility == PA_SUBSCRIPTION_EVENT_SOURCE &&
                (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE) &&
                source->inputsChanged) {
                // Runs on the loop's thread with the loop locked.
                source->inputsChanged();
            }
        },
        this);
    // The answer is not waited for: a failed subscription only leaves the list as it was
    // read last.
    if (pa_operation* operation =
            pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr)) {
        // The operation is released at once; its result is never looked at.
        pa_operation_unref(operation);
    }
}

QString PulseSoundSource::InputInUse() const
{
    // Takes only the small mutex, not the loop lock, so it can be called from any thread.
    const QMutexLocker lock(&inUseMutex);
    return inUse;
}

void PulseSoundSource::ReportLost(const QString& reason)
{
    // Runs on the loop's thread with the loop locked.
    if (streaming && !lostReported) {
        // Setting both flags makes a second cause, such as the context and the stream failing
        // together, report nothing more.
        lostReported = true;
        streaming = false;
        if (handlers.lost) {
            handlers.lost(reason);
        }
    }
}

void PulseSoundSource::OnContextState(pa_context* context, void* self)
{
    auto* source = static_cast<PulseSoundSource*>(self);
    // Failed or terminated both count as lost. The signal below also wakes a Connect waiting on
    // this state.
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
        source->ReportLost(Tr("the sound server stopped"));
    }
    pa_threaded_mainloop_signal(source->loop, 0);
}

void PulseSoundSource::OnStreamState(pa_stream* stream, void* self)
{
    auto* source = static_cast<PulseSoundSource*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    // While the context is still ready, the stream ended on its own, which means its input went
    // away with no other to move to.
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        // The context's own end is told by its callback, which names the server.
        if (pa_context_get_state(source->context) == PA_CONTEXT_READY) {
            source->ReportLost(Tr("the input is gone and no other input takes its place"));
        }
    }
    pa_threaded_mainloop_signal(source->loop, 0);
}

void PulseSoundSource::OnStreamRead(pa_stream* stream, size_t, void* self)
{
    auto* source = static_cast<PulseSoundSource*>(self);
    // Reused on each call on this thread; it grows to the largest hole so far.
    static thread_local std::vector<float> silence;
    // Drains everything readable: each peek gives one fragment, and each is matched by a drop.
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        // A failure ends the loop, and so do zero bytes, which mean nothing is left to read.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
            return;
        }
        // For example, 9600 bytes hold 2400 samples.
        const size_t count = bytes / sizeof(float);
        if (source->streaming && source->handlers.samples) {
            if (data != nullptr) {
                source->handlers.samples({static_cast<const float*>(data), count});
            } else {
                // A hole the server reports: silence keeps the time of what follows right.
                silence.assign(count, 0.0F);
                source->handlers.samples(silence);
            }
        }
        // The peeked data is valid only until this drop, so a handler must copy whatever it keeps.
        pa_stream_drop(stream);
    }
}

void PulseSoundSource::OnStreamMoved(pa_stream* stream, void* self)
{
    auto* source = static_cast<PulseSoundSource*>(self);
    // The device the server moved the stream to; it is stored under the mutex for InputInUse.
    const QString device = QString::fromUtf8(pa_stream_get_device_name(stream));
    {
        const QMutexLocker lock(&source->inUseMutex);
        source->inUse = device;
    }
    // A move is told only while streaming.
    if (source->streaming && source->handlers.moved) {
        source->handlers.moved(device);
    }
}
