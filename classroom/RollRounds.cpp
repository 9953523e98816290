// Rounds of the roll call: picking, absence marks and the state file's JSON.
#include "RollRounds.h"

#include <QHash>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <chrono>
#include <limits>

// Draws students from a class list at random so that nobody is drawn twice in a round, and turns
// that progress into JSON and back. Lines become keys through StudentKeys, a RollBook is built on
// those keys, and restore and state translate between a RollState's keys and the book's marks,
// which are held by position. The mark vectors stay as long as the student list, so one index
// serves them all. A pick reads the called and absence marks and the last student, then updates
// the first and the last of these; absence marks count only on the date stored with them.
SeededRandom::SeededRandom()
{
    std::random_device device;
    const auto now = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seq{device(), device(), unsigned(now), unsigned(now >> 32)};
    m_engine.seed(seq);
}

// The distribution's bounds are inclusive, hence n - 1. With n = 0 that would wrap to the largest
// size_t, so callers must pass at least 1.
std::size_t SeededRandom::below(std::size_t n)
{
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_engine);
}

namespace {

// Hashes of a student's items and key, worked out without building any text: a long
// list is indexed in the time of one pass over its names.
std::size_t itemsHash(const QStringList &items)
{
    return qHashRange(items.begin(), items.end(), 0);
}

// Covers the same two fields as StudentKey's operator==, so equal keys always hash alike;
// restore's lookup depends on that.
std::size_t keyHash(const StudentKey &k)
{
    return qHashMulti(0, itemsHash(k.items), k.occurrence);
}

const QString kFormat = QStringLiteral("quorvel-rollcall");

QJsonValue keyToJson(const StudentKey &k)
{
    QJsonObject o;
    o.insert(QStringLiteral("items"), QJsonArray::fromStringList(k.items));
    o.insert(QStringLiteral("n"), k.occurrence);
    return o;
}

bool keyFromJson(const QJsonValue &v, StudentKey &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    const QJsonValue items = o.value(QStringLiteral("items"));
    const QJsonValue n = o.value(QStringLiteral("n"));
    if (!items.isArray() || !n.isDouble())
        return false;
    const double d = n.toDouble();
    // The range is tested first because converting a double that does not fit an int is undefined.
    // The round trip then rejects fractions: 2.5 becomes 2, which differs from 2.5.
    if (d < 0 || d > 1e9 || d != double(int(d)))
        return false;
    StudentKey k;
    for (const QJsonValue &item : items.toArray()) {
        if (!item.isString())
            return false;
        k.items << item.toString();
    }
    k.occurrence = int(d);
    // Assigned only once the whole key has been read, so a failure halfway through leaves `out` as
    // it was.
    out = std::move(k);
    return true;
}

std::vector<StudentKey> keysFromJson(const QJsonValue &v)
{
    std::vector<StudentKey> out;
    if (!v.isArray())
        return out;
    for (const QJsonValue &e : v.toArray()) {
        StudentKey k;
        if (keyFromJson(e, k)) // a bad entry costs only itself
            out.push_back(std::move(k));
    }
    return out;
}

} // namespace

std::vector<StudentKey> StudentKeys(const std::vector<QStringList> &lines)
{
    // The lines in order of the hash of their items: lines with equal items end up
    // side by side, in list order, and are counted there. No text is built and
    // nothing is allocated per line beyond the key itself.
    const std::size_t n = lines.size();
    std::vector<std::pair<std::size_t, std::size_t>> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = {itemsHash(lines[i]), i};
    // Pairs compare by hash, then by line index. The index as tie-breaker keeps lines of one hash
    // in list order, which makes the first of several equal lines occurrence 0.
    std::sort(order.begin(), order.end());
    std::vector<int> occurrence(n, 0);
    std::vector<std::pair<std::size_t, int>> kinds; // first line, count so far
    for (std::size_t a = 0; a < n;) {
        std::size_t b = a + 1;
        while (b < n && order[b].first == order[a].first)
            ++b;
        kinds.clear();
        // Different items can share a hash, so each run is split by comparing the items
        // themselves. For lines A, B, A, A the first A stores a count of 1, the next takes 1 and
        // raises it to 2, and the last takes 2, giving occurrences 0, 0, 1, 2.
        for (std::size_t j = a; j < b; ++j) {
            const std::size_t line = order[j].second;
            auto kind = std::find_if(kinds.begin(), kinds.end(),
                                     [&](const auto &k) { return lines[k.first] == lines[line]; });
            if (kind == kinds.end())
                kinds.push_back({line, 1});
            else
                occurrence[line] = kind->second++;
        }
        a = b;
    }
    std::vector<StudentKey> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({lines[i], occurrence[i]});
    return out;
}

QByteArray RollState::toJson(const QString &listPath) const
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), kFormat);
    o.insert(QStringLiteral("version"), 1);
    o.insert(QStringLiteral("list"), listPath);
    o.insert(QStringLiteral("round"), round);
    QJsonArray c;
    for (const StudentKey &k : called)
        c.append(keyToJson(k));
    o.insert(QStringLiteral("called"), c);
    // Without a last student this writes null, which keyFromJson rejects as not an object, so
    // hasLast reads back as false.
    o.insert(QStringLiteral("last"), hasLast ? keyToJson(last) : QJsonValue());
    if (absentDate.isValid() && !absent.empty()) {
        o.insert(QStringLiteral("absentDate"), absentDate.toString(Qt::ISODate));
        QJsonArray a;
        for (const StudentKey &k : absent)
            a.append(keyToJson(k));
        o.insert(QStringLiteral("absent"), a);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool RollState::fromJson(const QByteArray &bytes, const QString &listPath, RollState &out)
{
    // Reset before anything is parsed, so each early return leaves the defaults and nothing of the
    // caller's earlier state.
    out = RollState();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != kFormat ||
        o.value(QStringLiteral("list")).toString() != listPath)
        return false;
    // A missing or non-numeric round reads as 1. A value outside 1 to the int maximum, such as 0,
    // is not converted and leaves the default round of 1.
    const double round = o.value(QStringLiteral("round")).toDouble(1);
    if (round >= 1 && round <= std::numeric_limits<int>::max())
        out.round = int(round);
    out.called = keysFromJson(o.value(QStringLiteral("called")));
    out.hasLast = keyFromJson(o.value(QStringLiteral("last")), out.last);
    const QDate date = QDate::fromString(o.value(QStringLiteral("absentDate")).toString(), Qt::ISODate);
    // Marks without a valid date could not be tied to a day, so the absent list is then not read
    // at all.
    if (date.isValid()) {
        out.absentDate = date;
        out.absent = keysFromJson(o.value(QStringLiteral("absent")));
    }
    return true;
}

// Members are initialised in declaration order, m_students first, so the sizes are taken from the
// member already filled and not from the moved-from parameter.
RollBook::RollBook(std::vector<StudentKey> students)
    : m_students(std::move(students)), m_called(m_students.size(), false), m_absent(m_students.size(), false)
{
}

void RollBook::restore(const RollState &state)
{
    // The students never change after construction, so their index is built once and
    // a book kept for a long list is restored in the time of its state alone.
    if (m_index.size() != m_students.size()) {
        m_index.resize(m_students.size());
        for (std::size_t i = 0; i < m_students.size(); ++i)
            m_index[i] = {keyHash(m_students[i]), i};
        std::sort(m_index.begin(), m_index.end());
    }
    auto find = [&](const StudentKey &k) {
        const std::size_t h = keyHash(k);
        // Index 0 makes this the smallest pair with hash h, so the search lands on the first entry
        // of that hash; the loop then compares full keys, since a hash alone does not identify a
        // student.
        auto it = std::lower_bound(m_index.begin(), m_index.end(), std::pair<std::size_t, std::size_t>(h, 0));
        for (; it != m_index.end() && it->first == h; ++it)
            if (m_students[it->second] == k)
                return it->second;
        return NoStudent;
    };

    m_round = state.round;
    m_called.assign(m_students.size(), false);
    for (const StudentKey &k : state.called)
        if (const std::size_t i = find(k); i != NoStudent)
            m_called[i] = true;
    // If the last student is no longer in the list this becomes NoStudent, and the next round
    // opens without excluding anyone.
    m_last = state.hasLast ? find(state.last) : NoStudent;
    m_absent.assign(m_students.size(), false);
    m_absentDate = state.absentDate;
    for (const StudentKey &k : state.absent)
        if (const std::size_t i = find(k); i != NoStudent)
            m_absent[i] = true;
}

RollState RollBook::state() const
{
    RollState s;
    s.round = m_round;
    for (std::size_t i = 0; i < m_students.size(); ++i) {
        if (m_called[i])
            s.called.push_back(m_students[i]);
        if (m_absent[i])
            s.absent.push_back(m_students[i]);
    }
    s.hasLast = m_last != NoStudent;
    if (s.hasLast)
        s.last = m_students[m_last];
    // The marks above are copied whatever day they belong to; their date goes with them, and is
    // dropped when no mark is left.
    s.absentDate = s.absent.empty() ? QDate() : m_absentDate;
    return s;
}

std::size_t RollBook::calledCount() const
{
    return std::size_t(std::count(m_called.begin(), m_called.end(), true));
}

bool RollBook::absent(std::size_t i, const QDate &today) const
{
    return m_absent[i] && m_absentDate == today;
}

std::vector<bool> RollBook::absentMarks(const QDate &today) const
{
    if (m_absentDate != today)
        return std::vector<bool>(m_students.size(), false);
    return m_absent;
}

std::size_t RollBook::presentCount(const QDate &today) const
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < m_students.size(); ++i)
        n += !absent(i, today);
    return n;
}

// Replaces the earlier marks as a whole, since one date covers them all. Students beyond the end
// of a shorter `marks` count as present, and surplus entries are ignored.
void RollBook::setAbsent(const std::vector<bool> &marks, const QDate &today)
{
    m_absent.assign(m_students.size(), false);
    for (std::size_t i = 0; i < m_students.size() && i < marks.size(); ++i)
        m_absent[i] = marks[i];
    m_absentDate = today;
}

std::size_t RollBook::pick(RandomSource &random, const QDate &today)
{
    auto waiting = [&] {
        std::vector<std::size_t> pool;
        for (std::size_t i = 0; i < m_students.size(); ++i)
            if (!m_called[i] && !absent(i, today))
                pool.push_back(i);
        return pool;
    };
    std::vector<std::size_t> pool = waiting();
    if (pool.empty()) {
        // Checked before newRound so that a day with nobody present leaves the round untouched.
        // Past this point someone is present, so the pool rebuilt after the called marks are
        // cleared cannot be empty.
        if (presentCount(today) == 0)
            return NoStudent;
        newRound();
        pool = waiting();
    }
    // Nobody called yet in this round: the student called last does not open it,
    // unless nobody else is here.
    if (pool.size() > 1 && m_last != NoStudent && calledCount() == 0)
        pool.erase(std::remove(pool.begin(), pool.end(), m_last), pool.end());
    // The pool still has an entry here, as the removal above runs only with two or more and takes
    // out at most one. With students 0, 1, 2 all called and 2 last, the new round's pool shrinks
    // to {0, 1}, and a draw of 1 calls student 1.
    const std::size_t chosen = pool[random.below(pool.size())];
    m_called[chosen] = true;
    m_last = chosen;
    return chosen;
}

// Leaves m_last and the absence marks alone: pick needs the former to keep that student from
// opening the round. At the int maximum the number stays put instead of overflowing, though the
// called marks are still cleared.
void RollBook::newRound()
{
    m_called.assign(m_students.size(), false);
    if (m_round < std::numeric_limits<int>::max())
        ++m_round;
}
