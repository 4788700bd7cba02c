/*
 * Prints each figure as one aligned line the moment it is added and keeps it. It then writes every
 * kept figure, with the run's settings, as one JSON document. A figure's met flag decides both the
 * printed verdict and allMet; figures without one are reported but never count against the run.
 */
#include "bench_report.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QThread>

#include <cstdio>

namespace qvn::bench {
namespace {

QString verdictOf(const Figure &figure) {
    // Without a verdict the line says there is no target, even if a target string is set.
    if (!figure.met)
        return QStringLiteral("target: none (reported)");
    return QStringLiteral("target %1: %2")
        .arg(figure.target, *figure.met ? QStringLiteral("met") : QStringLiteral("NOT MET"));
}

QJsonObject jsonOf(const Figure &figure) {
    QJsonObject json{{QStringLiteral("name"), figure.key},
                     {QStringLiteral("label"), figure.label},
                     {QStringLiteral("value"), figure.value},
                     {QStringLiteral("unit"), figure.unit}};
    if (figure.met) {
        json.insert(QStringLiteral("target"), figure.target);
        json.insert(QStringLiteral("met"), *figure.met);
    }
    if (!figure.note.isEmpty())
        json.insert(QStringLiteral("note"), figure.note);
    return json;
}

} // namespace

void BenchReport::add(const Figure &figure) {
    m_figures.append(figure);
    // The label is left-aligned in 46 columns and the value right-aligned in 10, with 3 decimals
    // below 10 and 1 otherwise: 2.3456 prints as 2.346 and 512.34 as 512.3.
    QString line = QStringLiteral("%1 %2 %3 | %4")
                       .arg(figure.label, -46)
                       .arg(figure.value, 10, 'f', figure.value < 10 ? 3 : 1)
                       .arg(figure.unit, -6)
                       .arg(verdictOf(figure));
    if (!figure.note.isEmpty())
        line += QStringLiteral(" (%1)").arg(figure.note);
    std::printf("%s\n", qPrintable(line));
    // Flushed per line so that progress shows at once when stdout is piped.
    std::fflush(stdout);
}

bool BenchReport::writeJson(const QString &path, qint64 mediaBytes, int runs) const {
    QJsonArray figures;
    for (const Figure &figure : m_figures)
        figures.append(jsonOf(figure));
    const QJsonObject root{
        {QStringLiteral("when"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("host"), QSysInfo::machineHostName()},
        {QStringLiteral("cpus"), QThread::idealThreadCount()},
        {QStringLiteral("media_bytes"), mediaBytes},
        {QStringLiteral("runs"), runs},
        {QStringLiteral("all_met"), allMet()},
        {QStringLiteral("figures"), figures}};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QJsonDocument(root).toJson()) > 0;
}

// A report with no figures counts as all met.
bool BenchReport::allMet() const {
    for (const Figure &figure : m_figures)
        if (figure.met && !*figure.met)
            return false;
    return true;
}

} // namespace qvn::bench
