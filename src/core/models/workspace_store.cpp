#include "workspace_store.h"

#include "block_model.h"
#include "ids.h"

namespace ondrel {

const std::string& StoredBlock::encoded() const
{
    if (m_encoded.empty())
        m_encoded = dumpJson(m_json);
    return m_encoded;
}

const std::optional<QString>& StoredBlock::searchText() const
{
    if (!m_searchText) {
        try {
            m_searchText = std::optional<QString>(BlockModel::fromJson(m_json).text);
        } catch (const DocumentError&) {
            m_searchText = std::optional<QString>();
        }
    }
    return *m_searchText;
}

WorkspaceSettings WorkspaceSettings::fromJson(const Json& json)
{
    requireObject(json, QStringLiteral("settings"));
    const FieldReader r(json, QStringLiteral("settings"));
    WorkspaceSettings s;
    s.theme = r.string("theme", s.theme);
    s.defaultFont = r.string("defaultFont", s.defaultFont);
    s.timezone = r.string("timezone", s.timezone);
    return s;
}

Json WorkspaceSettings::toJson() const
{
    Json j = Json::object();
    j["theme"] = toStd(theme);
    j["defaultFont"] = toStd(defaultFont);
    j["timezone"] = toStd(timezone);
    return j;
}

WorkspaceStore WorkspaceStore::create()
{
    WorkspaceStore s;
    s.workspaceId = newWorkspaceId();
    return s;
}

WorkspaceStore WorkspaceStore::fromJson(const Json& json)
{
    return fromJson(Json(json));
}

WorkspaceStore WorkspaceStore::fromJson(Json&& json)
{
    requireObject(json, QStringLiteral("The workspace"));
    const FieldReader r(json, QStringLiteral("workspace"));
    WorkspaceStore s;
    s.version = r.string("version", s.version);
    s.workspaceId = r.requiredString("workspaceId");
    s.workspaceName = r.string("workspaceName", s.workspaceName);

    if (const Json* pages = r.value("pages")) {
        if (!pages->is_object())
            r.fail("pages", "must be an object of pages");
        for (const auto& [key, value] : pages->items()) {
            PageModel page = PageModel::fromJson(value);
            s.pages.insertOrAssign(toQString(key), std::move(page));
        }
    }

    if (Json* blocks = json.contains("blocks") ? &json["blocks"] : nullptr; blocks && !blocks->is_null()) {
        if (!blocks->is_object())
            r.fail("blocks", "must be an object of blocks");
        for (auto& [key, value] : blocks->get_ref<Json::object_t&>())
            s.blocks.insertOrAssign(toQString(key), std::move(value));
    }

    s.rootPageIds = r.stringList("rootPageIds");

    if (Json* days = json.contains("calendarSchedules") ? &json["calendarSchedules"] : nullptr;
        days && !days->is_null()) {
        if (!days->is_object())
            r.fail("calendarSchedules", "must be an object of days");
        for (auto& [key, value] : days->get_ref<Json::object_t&>()) {
            if (!value.is_array())
                throw DocumentError(QStringLiteral("calendarSchedules \"%1\" must be an array of schedules").arg(toQString(key)));
            std::vector<Json> list;
            list.reserve(value.size());
            for (Json& item : value) {
                if (!item.is_object())
                    throw DocumentError(QStringLiteral("calendarSchedules \"%1\" must hold only objects").arg(toQString(key)));
                list.push_back(std::move(item));
            }
            s.calendarSchedules.insertOrAssign(toQString(key), std::move(list));
        }
    }

    if (const Json* settings = r.value("settings"))
        s.settings = WorkspaceSettings::fromJson(*settings);
    if (const auto synced = r.nullableDateTime("lastSyncedAt"))
        s.lastSyncedAt = *synced;
    return s;
}

Json WorkspaceStore::toJson() const
{
    return parseJson(encodeWorkspace(*this));
}

std::string encodeWorkspace(const WorkspaceStore& s)
{
    // Written field by field into one string rather than through one Json tree: copying 100,000 block
    // objects into a tree only to dump it would double the cost of every save. Encoding runs on the
    // UI thread, so it must stay short.
    std::string out;
    out.reserve(static_cast<std::size_t>(s.blocks.size()) * 600 + 4096);
    JsonAppender json(out);
    auto key = [&](const QString& k) {
        json.append(toStd(k));
        out += ':';
    };
    auto map = [&](const auto& entries, auto writeValue) {
        out += '{';
        bool first = true;
        for (const auto& [k, value] : entries) {
            if (!first)
                out += ',';
            first = false;
            key(k);
            writeValue(value);
        }
        out += '}';
    };

    out += "{\"version\":";
    json.append(toStd(s.version));
    out += ",\"workspaceId\":";
    json.append(toStd(s.workspaceId));
    out += ",\"workspaceName\":";
    json.append(toStd(s.workspaceName));
    out += ",\"pages\":";
    map(s.pages, [&](const PageModel& p) { json.append(p.toJson()); });
    out += ",\"blocks\":";
    // Unchanged blocks reuse their text from the last save.
    map(s.blocks, [&](const StoredBlock& b) { out += b.encoded(); });
    out += ",\"rootPageIds\":[";
    for (qsizetype i = 0; i < s.rootPageIds.size(); ++i) {
        if (i)
            out += ',';
        json.append(toStd(s.rootPageIds[i]));
    }
    out += "],\"calendarSchedules\":";
    map(s.calendarSchedules, [&](const std::vector<Json>& list) {
        out += '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i)
                out += ',';
            json.append(list[i]);
        }
        out += ']';
    });
    out += ",\"settings\":";
    json.append(s.settings.toJson());
    out += ",\"lastSyncedAt\":";
    json.append(s.lastSyncedAt.toIsoStdString());
    out += '}';
    return out;
}

WorkspaceStore decodeWorkspace(std::string_view text)
{
    return WorkspaceStore::fromJson(parseJson(text));
}

} // namespace ondrel
