#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qvn::bench {

// One measured figure: printed as one line with its target, and kept for the
// JSON report.
struct Figure {
    QString key;   // the JSON name
    QString label; // what the line says
    double value = 0;
    QString unit;
    QString target;          // as printed, e.g. ">= 1.30x"; empty when there is none
    std::optional<bool> met; // absent when there is no target
    QString note;
};

class BenchReport {
public:
    // Prints the figure's line at once and keeps it.
    void add(const Figure &figure);
    // Writes every figure and the run's settings as JSON. False when the file
    // cannot be written.
    bool writeJson(const QString &path, qint64 mediaBytes, int runs) const;
    // True when every figure with a target met it.
    bool allMet() const;

private:
    QList<Figure> m_figures;
};

} // namespace qvn::bench
