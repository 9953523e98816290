// Rounds of the roll call without any window or file: who may be called next, who is
// absent today, and the round's state as it is kept between runs.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

// Where the called student comes from.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // One of 0 .. n - 1, each equally likely; n is at least 1.
    virtual std::size_t below(std::size_t n) = 0;
};

class SeededRandom : public RandomSource {
public:
    // Seeded from the system's entropy source and the clock.
    SeededRandom();
    explicit SeededRandom(std::uint64_t seed) : m_engine(seed) {}
    std::size_t below(std::size_t n) override;

private:
    std::mt19937_64 m_engine;
};

// A student is a line of the class list, not a name: the line's items, and which
// of the lines with exactly those items it is (0 for the first), so two students
// with the same name stay two students and an edit elsewhere in the list does not
// change who is who.
struct StudentKey {
    QStringList items;
    int occurrence = 0;
    bool operator==(const StudentKey &o) const { return occurrence == o.occurrence && items == o.items; }
    bool operator!=(const StudentKey &o) const { return !(*this == o); }
};

// One key per student, in list order, from each callable line's items.
std::vector<StudentKey> StudentKeys(const std::vector<QStringList> &lines);

// What is kept of a class between runs. Students are named by key, so the state
// survives a list that was edited in between: keys that no longer match are dropped.
struct RollState {
    int round = 1;
    std::vector<StudentKey> called;  // called in this round
    bool hasLast = false;
    StudentKey last;                 // called most recently, in this round or the one before
    QDate absentDate;                // the day the absence marks were made
    std::vector<StudentKey> absent;  // absent on absentDate

    // The state file's text (JSON, UTF-8); `listPath` is recorded so that a file
    // meant for another list is never taken for this one.
    QByteArray toJson(const QString &listPath) const;
    // Reads what it can: anything missing, malformed or meant for another list gives
    // the defaults for that part. Returns false when nothing usable was found.
    static bool fromJson(const QByteArray &bytes, const QString &listPath, RollState &out);
};

// The rounds of one class list: the students in list order with the marks of the
// state mapped onto them.
class RollBook {
public:
    static constexpr std::size_t NoStudent = std::size_t(-1);

    explicit RollBook(std::vector<StudentKey> students);

    // Takes over the marks of `state` that still name a student of this list.
    void restore(const RollState &state);
    RollState state() const;

    std::size_t size() const { return m_students.size(); }
    const StudentKey &student(std::size_t i) const { return m_students[i]; }
    int round() const { return m_round; }
    bool called(std::size_t i) const { return m_called[i]; }
    std::size_t calledCount() const;
    std::size_t presentCount(const QDate &today) const;
    // Absence marks hold for the day they were made; from midnight on they are gone.
    bool absent(std::size_t i, const QDate &today) const;
    std::vector<bool> absentMarks(const QDate &today) const;
    void setAbsent(const std::vector<bool> &marks, const QDate &today);

    // Calls one of the present students not yet called in this round, each equally
    // likely; when every present student has been called, a new round begins first.
    // The student called last never opens a round (unless alone). Returns NoStudent,
    // changing nothing, when nobody is present.
    std::size_t pick(RandomSource &random, const QDate &today);
    // Begins a new round at once.
    void newRound();

private:
    std::vector<StudentKey> m_students;
    std::vector<std::pair<std::size_t, std::size_t>> m_index; // (key hash, place), sorted; built on first restore
    std::vector<bool> m_called;
    std::vector<bool> m_absent;
    QDate m_absentDate;
    std::size_t m_last = NoStudent;
    int m_round = 1;
};
