/*
 * Keeps a tree of registry keys and values in one text file and answers lookups and changes from a
 * tree built afresh for each call, with nothing cached in between. Lookups go through readTree,
 * which checks the root and path, loads the file and finds the key. Changes hand a function to
 * mutate, which takes the lock, loads, runs the function and rewrites the file only if it succeeds
 * and reports a change. The same apply step merges a parsed document into the tree on load and on
 * import.
 */
#include "registry/registry.h"

#include "files/files.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace orv::registry {

namespace {

// Far above any store a person keeps; a bigger file is not read.
constexpr qint64 kMaxStoreBytes = 64LL << 20;

// Subkeys are held by pointer, so a Node* stays good while the vector around it grows. A Value*
// from value() lasts only until `values` is added to or erased from.
struct Node {
    QString name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Node>> subkeys;

    Node* child(const QString& n) const
    {
        for (const auto& k : subkeys)
            if (k->name.compare(n, Qt::CaseInsensitive) == 0)
                return k.get();
        return nullptr;
    }
    Value* value(const QString& n)
    {
        for (Value& v : values)
            if (v.name.compare(n, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
};

// Position matters: the handle at index i belongs to Tree::roots[i], and serialize writes the
// roots in this order.
constexpr Hkey kRootOrder[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                               HKEY_CURRENT_CONFIG};

struct Tree {
    Node roots[5];
    Node* root(Hkey h)
    {
        for (int i = 0; i < 5; ++i)
            if (kRootOrder[i] == h)
                return &roots[i];
        return nullptr;
    }
};

// Splits a key path; false for a path with an empty part or a line end.
bool splitPath(const QString& path, QStringList* parts)
{
    parts->clear();
    // An empty path means the root itself; splitting it would give one empty part, which the loop
    // below refuses.
    if (path.isEmpty())
        return true;
    *parts = path.split(QLatin1Char('\\'));
    // "A\B" gives two parts, while "\A", "A\" and "A\\B" each hold an empty one and fail. A line
    // end is refused because a key's path has to fit on one line of the file.
    for (const QString& p : *parts)
        if (p.isEmpty() || p.contains(QLatin1Char('\n')) || p.contains(QLatin1Char('\r')))
            return false;
    return true;
}

// A value takes one line in the file and the written form escapes only '\' and '"', so a name with
// a line end cannot be stored.
bool validName(const QString& n) { return !n.contains(QLatin1Char('\n')) && !n.contains(QLatin1Char('\r')); }

// Walks down from the root without creating anything: no parts gives the root node, a missing part
// gives null.
Node* find(Tree& t, Hkey root, const QStringList& parts)
{
    Node* n = t.root(root);
    for (const QString& p : parts) {
        if (!n)
            return nullptr;
        n = n->child(p);
    }
    return n;
}

// The root must be a known one, as its node is used unchecked. With "A" present, "A\B\C" adds B
// and C and sets *created; parts already there keep their spelling.
Node* make(Tree& t, Hkey root, const QStringList& parts, bool* created)
{
    Node* n = t.root(root);
    if (created)
        *created = false;
    for (const QString& p : parts) {
        Node* c = n->child(p);
        if (!c) {
            n->subkeys.push_back(std::make_unique<Node>());
            c = n->subkeys.back().get();
            c->name = p;
            if (created)
                *created = true;
        }
        n = c;
    }
    return n;
}

// Sections take effect in file order, so "[-A]" followed by "[A]" starts A afresh, while "[A]"
// alone merges into what is there.
void apply(Tree& t, const RegDocument& doc)
{
    for (const KeySection& s : doc.sections) {
        QStringList parts;
        splitPath(s.path, &parts);
        if (s.remove) {
            // Roots are fixed members of Tree, so a delete section for a bare root is passed over.
            if (parts.isEmpty())
                continue;
            // Erasing the owning pointer in the parent frees the whole subtree. A key that is
            // already missing is no fault.
            const QString last = parts.takeLast();
            if (Node* parent = find(t, s.root, parts)) {
                auto& subs = parent->subkeys;
                std::erase_if(subs, [&](const auto& k) { return k->name.compare(last, Qt::CaseInsensitive) == 0; });
            }
            continue;
        }
        Node* key = make(t, s.root, parts, nullptr);
        for (const ValueLine& vl : s.values) {
            if (vl.remove) {
                std::erase_if(key->values,
                              [&](const Value& v) { return v.name.compare(vl.value.name, Qt::CaseInsensitive) == 0; });
            } else if (Value* old = key->value(vl.value.name)) {
                // Only type and data are replaced, so the first spelling survives: setting "PATH"
                // over "Path" keeps "Path".
                old->type = vl.value.type;
                old->data = vl.value.data;
            } else {
                key->values.push_back(vl.value);
            }
        }
    }
}

// Keys with values, and leaves, are written; a key that only leads to
// others comes back by itself when a path below it is read.
void collect(const Node& n, Hkey root, const QString& path, RegDocument& doc)
{
    // With a value in "A\B" and none in "A", only the section for "A\B" is written. Once "A\B" is
    // deleted, "A" is a leaf and gets its own section, so it survives the next load. A root
    // without values gets none.
    if (!path.isEmpty() || !n.values.empty()) {
        if (!n.values.empty() || n.subkeys.empty()) {
            KeySection s;
            s.root = root;
            s.path = path;
            for (const Value& v : n.values)
                s.values.push_back({v, false});
            doc.sections.push_back(std::move(s));
        }
    }
    // Depth first and in stored order, so applying the written sections again rebuilds the order
    // that the enum calls index by.
    for (const auto& k : n.subkeys)
        collect(*k, root, path.isEmpty() ? k->name : path + QLatin1Char('\\') + k->name, doc);
}

QByteArray serialize(const Tree& t)
{
    RegDocument doc;
    for (int i = 0; i < 5; ++i)
        collect(t.roots[i], kRootOrder[i], QString(), doc);
    return writeRegFile(doc);
}

// Reads the store file into `t`; a missing file is an empty store.
long load(const QString& file, Tree& t, QString* error = nullptr)
{
    // The caller passes a fresh tree, because apply merges and does not clear; the tree is touched
    // only after the whole file has parsed.
    QFileInfo info(file);
    // A symlink whose target is gone does not count as missing: it goes on to the isFile test and
    // is refused, not taken for an empty store.
    if (!info.exists() && !info.isSymLink())
        return ERROR_SUCCESS;
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("%1 is not a file").arg(file);
        return ERROR_ACCESS_DENIED;
    }
    if (info.size() > kMaxStoreBytes) {
        if (error)
            *error = QStringLiteral("%1 is too large to be a registry store").arg(file);
        return ERROR_BADDB;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return ERROR_ACCESS_DENIED;
    }
    // The read is bounded too, since the file can grow after its size was taken.
    const QByteArray bytes = f.read(kMaxStoreBytes + 1);
    ParseResult parsed = parseRegFile(bytes);
    if (!parsed.ok) {
        if (error)
            *error = QStringLiteral("the registry store %1 is damaged (%2)").arg(file, parsed.error);
        return ERROR_BADDB;
    }
    apply(t, parsed.document);
    return ERROR_SUCCESS;
}

// Holds the store's lock file for one change.
class Lock {
public:
    // Waits until other holders let go. The lock sits on a file of its own, so replacing the store
    // leaves it in force. A failure leaves held() false, which the caller has to test.
    explicit Lock(const QString& file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QByteArray name = QFile::encodeName(file + QStringLiteral(".lock"));
        // O_NOFOLLOW makes the open fail when the lock's name is a symlink. O_CLOEXEC keeps the
        // descriptor, and the lock with it, from programs started by exec.
        fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Lock()
    {
        // Closing the descriptor releases the lock; the lock file stays for the next change.
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// One change: lock, fresh read, the change, write when it changed something.
// `change` answers the call's code and sets `changed`.
long mutate(const QString& file, const std::function<long(Tree&, bool& changed)>& change, QString* error = nullptr)
{
    // Held from before the load until after the write. A load outside the lock could miss another
    // process's change and then write over it.
    Lock lock(file);
    if (!lock.held()) {
        if (error)
            *error = QStringLiteral("the registry store %1 cannot be locked").arg(file);
        return ERROR_ACCESS_DENIED;
    }
    Tree t;
    if (const long rc = load(file, t, error))
        return rc;
    bool changed = false;
    // On an error code the tree is thrown away unwritten, so a change may stop halfway without
    // harm to the file.
    const long rc = change(t, changed);
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    const files::WriteResult w = files::safeReplace(file, serialize(t));
    if (!w) {
        if (error)
            *error = w.error;
        return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
}

// A known root and a well-formed path: 0, else the code that refuses them.
long checkKey(Hkey root, const QString& path, QStringList* parts)
{
    // The handle is judged first: an unknown root with a bad path answers 6, not 161.
    if (std::find(std::begin(kRootOrder), std::end(kRootOrder), root) == std::end(kRootOrder))
        return ERROR_INVALID_HANDLE;
    return splitPath(path, parts) ? ERROR_SUCCESS : ERROR_BAD_PATHNAME;
}

// *key points into `t`, so the tree must outlive it. It is set only after a successful load.
long readTree(const QString& file, Tree& t, Hkey root, const QString& path, Node** key, QString* error = nullptr)
{
    QStringList parts;
    if (const long rc = checkKey(root, path, &parts))
        return rc;
    if (const long rc = load(file, t, error))
        return rc;
    *key = find(t, root, parts);
    return *key ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

} // namespace

Store::Store(QString file)
    : file_(std::move(file))
{
}

QString Store::userFile() { return settings::root() + QStringLiteral("/registry.reg"); }

Store Store::user() { return Store(userFile()); }

long Store::openKey(Hkey root, const QString& path) const
{
    Tree t;
    Node* key = nullptr;
    return readTree(file_, t, root, path, &key);
}

long Store::createKey(Hkey root, const QString& path, bool* created)
{
    if (created)
        *created = false;
    QStringList parts;
    if (const long rc = checkKey(root, path, &parts))
        return rc;
    return mutate(file_, [&](Tree& t, bool& changed) {
        // A missing part is both the answer for *created and the reason to write; an existing key
        // or an empty path succeeds without touching the file.
        make(t, root, parts, &changed);
        if (created)
            *created = changed;
        return ERROR_SUCCESS;
    });
}

long Store::deleteKey(Hkey root, const QString& path)
{
    QStringList parts;
    if (const long rc = checkKey(root, path, &parts))
        return rc;
    if (parts.isEmpty())
        return ERROR_ACCESS_DENIED; // a root stays
    return mutate(file_, [&](Tree& t, bool& changed) {
        QStringList up = parts;
        const QString last = up.takeLast();
        // For a top-level key `up` is empty and the parent is the root node.
        Node* parent = find(t, root, up);
        Node* key = parent ? parent->child(last) : nullptr;
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        if (!key->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        // This frees the node, so `key` must not be used afterwards.
        std::erase_if(parent->subkeys, [&](const auto& k) { return k.get() == key; });
        changed = true;
        return ERROR_SUCCESS;
    });
}

long Store::deleteValue(Hkey root, const QString& path, const QString& name)
{
    QStringList parts;
    if (const long rc = checkKey(root, path, &parts))
        return rc;
    return mutate(file_, [&](Tree& t, bool& changed) {
        Node* key = find(t, root, parts);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        // A count of 0 means the name was not there: the answer is 2 and nothing is written.
        const auto n = std::erase_if(key->values,
                                     [&](const Value& v) { return v.name.compare(name, Qt::CaseInsensitive) == 0; });
        changed = n > 0;
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

long Store::enumKey(Hkey root, const QString& path, int index, QString* name) const
{
    Tree t;
    Node* key = nullptr;
    if (const long rc = readTree(file_, t, root, path, &key))
        return rc;
    // The test for a negative index must come before the cast, which would turn -1 into a huge
    // number. Deleting subkey 0 moves the next one to index 0, so a loop that deletes as it goes
    // must ask for 0 again.
    if (index < 0 || static_cast<size_t>(index) >= key->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    if (name)
        *name = key->subkeys[static_cast<size_t>(index)]->name;
    return ERROR_SUCCESS;
}

long Store::enumValue(Hkey root, const QString& path, int index, Value* value) const
{
    Tree t;
    Node* key = nullptr;
    if (const long rc = readTree(file_, t, root, path, &key))
        return rc;
    if (index < 0 || static_cast<size_t>(index) >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    if (value)
        *value = key->values[static_cast<size_t>(index)];
    return ERROR_SUCCESS;
}

long Store::queryValue(Hkey root, const QString& path, const QString& name, Value* value) const
{
    Tree t;
    Node* key = nullptr;
    if (const long rc = readTree(file_, t, root, path, &key))
        return rc;
    Value* v = key->value(name);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    // Copied out because the tree ends with this call; a null `value` only asks whether the name
    // exists.
    if (value)
        *value = *v;
    return ERROR_SUCCESS;
}

long Store::setValue(Hkey root, const QString& path, const Value& value)
{
    QStringList parts;
    if (const long rc = checkKey(root, path, &parts))
        return rc;
    if (!validName(value.name))
        return ERROR_INVALID_PARAMETER;
    return mutate(file_, [&](Tree& t, bool& changed) {
        Node* key = find(t, root, parts);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        if (Value* old = key->value(value.name)) {
            // Storing the same type and bytes again leaves `changed` false, which spares the
            // rewrite; a new type alone counts as a change.
            changed = old->type != value.type || old->data != value.data;
            old->type = value.type;
            old->data = value.data;
        } else {
            key->values.push_back(value);
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

ImportResult Store::importBytes(const QByteArray& bytes)
{
    ImportResult r;
    // Parsed before the lock is taken, so a bad file neither waits for the store nor touches it.
    const ParseResult parsed = parseRegFile(bytes);
    if (!parsed.ok) {
        r.error = parsed.error;
        return r;
    }
    QString error;
    const long rc = mutate(
        file_,
        [&](Tree& t, bool& changed) {
            apply(t, parsed.document);
            // apply does not report whether it altered anything, so a successful merge is written
            // even when it repeats what is stored.
            changed = true;
            return ERROR_SUCCESS;
        },
        &error);
    r.ok = rc == ERROR_SUCCESS;
    if (!r.ok)
        r.error = error.isEmpty() ? QStringLiteral("the registry store could not be written (error %1)").arg(rc) : error;
    return r;
}

ImportResult Store::importFile(const QString& regFile)
{
    QFileInfo info(regFile);
    if (!info.exists())
        return {false, QStringLiteral("%1 was not found").arg(regFile)};
    if (!info.isFile())
        return {false, QStringLiteral("%1 is not a file").arg(regFile)};
    if (info.size() > kMaxStoreBytes)
        return {false, QStringLiteral("%1 is too large").arg(regFile)};
    QFile f(regFile);
    if (!f.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("%1: %2").arg(regFile, f.errorString())};
    ImportResult r = importBytes(f.read(kMaxStoreBytes + 1));
    if (!r.ok && !r.error.startsWith(QLatin1String("the registry store")))
        r.error = QStringLiteral("%1, %2").arg(info.fileName(), r.error);
    return r;
}

QByteArray Store::exportText(QString* error) const
{
    Tree t;
    if (load(file_, t, error) != ERROR_SUCCESS)
        return {};
    return serialize(t);
}

bool Store::ensureExists(QString* error)
{
    if (QFileInfo::exists(file_))
        return true;
    const long rc = mutate(
        file_,
        [&](Tree&, bool& changed) {
            // Asked again under the lock, since another process may have created the file after
            // the first test. A missing file loads as an empty tree, and that is what gets
            // written.
            changed = !QFileInfo::exists(file_);
            return ERROR_SUCCESS;
        },
        error);
    return rc == ERROR_SUCCESS;
}

} // namespace orv::registry
