#pragma once

#include <QObject>
#include <QPointer>

namespace varnek {

class RequestCounter;

// The number one request of a kind was given when it started. A reply may be applied only while
// its ticket is current: the page is still alive and no newer request of the same kind started.
class RequestTicket {
public:
    bool current() const;

private:
    friend class RequestCounter;
    RequestTicket(const QObject* owner, const RequestCounter* counter, int number)
        : m_owner(owner), m_counter(counter), m_number(number) {}

    QPointer<const QObject> m_owner;
    const RequestCounter* m_counter;
    int m_number;
};

// Numbers a page's requests of one kind (a list, a track, an overlay). It must be a member of
// the owner it names: a ticket reads the counter only while that owner is alive.
class RequestCounter {
public:
    explicit RequestCounter(const QObject* owner) : m_owner(owner) {}
    RequestCounter(const RequestCounter&) = delete;
    RequestCounter& operator=(const RequestCounter&) = delete;

    // Starts a request; every earlier ticket of this kind stops being current.
    RequestTicket start();

    // Makes every reply in flight stale without starting a request (a paused source, a closing
    // page).
    void voidAll() { ++m_latest; }

private:
    friend class RequestTicket;
    const QObject* m_owner;
    int m_latest = 0;
};

}  // namespace varnek
