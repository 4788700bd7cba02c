/*
 * Renders what an opened package's header and proof record say, as a two-column table or as one
 * JSON object, plus a small JSON object for a package that did not open. The table is the header
 * rows followed by the record rows, or by a single none row when there is no record. The JSON
 * nests the key derivation, chunking, lower bound and record as objects or null. Texts taken from
 * the package go through bounded first. Chunking appears only for format version 2 with chunking
 * present.
 */
#include "header_report.h"

#include "text_table.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/checks/record_details.h"
#include "verifier/domain/json_text.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <QList>

namespace qvn::cli {

namespace {

using Row = TableRow;

// A text the package holds, cut as the window cuts it: the meta may hold
// megabytes of it.
QString bounded(const QString &text) {
    return boundedForDisplay(text, maxDetailCharacters);
}

std::optional<QString> bounded(const std::optional<QString> &text) {
    // An absent text stays absent instead of becoming an empty string, so the JSON can still write
    // null for it.
    return text ? std::optional<QString>(bounded(*text)) : std::nullopt;
}

QList<Row> headerRows(const QString &package, const ProofPackagePreview &preview) {
    const ProofContainerMeta &meta = preview.container.meta();
    QList<Row> rows = {
        {QStringLiteral("Package"), package},
        {QStringLiteral("Format version"), QString::number(preview.container.version())},
        {QStringLiteral("Media fingerprint"), preview.fingerprint},
        {QStringLiteral("MIME type"), bounded(preview.mime)},
        {QStringLiteral("Length"), QStringLiteral("%1 bytes").arg(preview.length)},
        {QStringLiteral("Key derivation"),
         QStringLiteral("%1, %2 iterations").arg(bounded(meta.kdf.alg)).arg(meta.kdf.iterations)},
    };
    // Chunking appears only for version 2 packages that carry it. Example: 4 chunks of 1048576
    // bytes reads "4 chunks of 1048576 bytes".
    if (preview.container.version() == 2 && meta.chunking)
        rows.append({QStringLiteral("Chunking"), QStringLiteral("%1 chunks of %2 bytes")
                                                     .arg(meta.chunking->chunks)
                                                     .arg(meta.chunking->plain_chunk_bytes)});
    return rows;
}

QString lowerBoundText(const std::optional<ProofLowerBound> &bound) {
    if (!bound)
        return QStringLiteral("none");
    // Example: a bound at block 100 prints as "block 100 on <chain> (<hash>)", with the chain and
    // the hash both bounded.
    return QStringLiteral("block %1 on %2 (%3)")
        .arg(bound->block)
        .arg(bounded(bound->chain), bounded(bound->block_hash));
}

QString anchorText(const ProofRecord &record) {
    // No anchoring transaction reads as none. A transaction without a block number shows the hash
    // alone, and with one the block number is added in brackets.
    if (!record.chain_tx_hash)
        return QStringLiteral("none");
    if (!record.anchor_block_number)
        return *record.chain_tx_hash;
    return QStringLiteral("%1 (block %2)")
        .arg(bounded(*record.chain_tx_hash))
        .arg(*record.anchor_block_number);
}

QList<Row> recordRows(const std::optional<ProofRecord> &record) {
    // Without a record the table gets a single "Proof record: none" row instead of the eight
    // record rows.
    if (!record)
        return {{QStringLiteral("Proof record"), QStringLiteral("none")}};
    const ProofManifest &manifest = record->manifest;
    return {
        {QStringLiteral("Captured"), formatCapturedAtUtc(manifest.captured_at)},
        {QStringLiteral("Owner address"), bounded(manifest.owner_address)},
        {QStringLiteral("Device key class"), bounded(manifest.device_key_class)},
        {QStringLiteral("Lower bound"), lowerBoundText(manifest.lower_bound)},
        {QStringLiteral("Manifest hash"), bounded(record->manifest_hash)},
        {QStringLiteral("Chain id"), QString::number(record->chain_id)},
        {QStringLiteral("Contract address"), bounded(record->contract_address)},
        {QStringLiteral("Anchoring transaction"), anchorText(*record)},
    };
}

QByteArray kdfJson(const ProofContainerKdf &kdf) {
    return json::object({{QLatin1String("algorithm"), json::string(bounded(kdf.alg))},
                         {QLatin1String("iterations"), json::number(kdf.iterations)}});
}

QByteArray chunkingJson(const ProofPackagePreview &preview) {
    const std::optional<ProofContainerChunking> &chunking = preview.container.meta().chunking;
    // Same rule as the Chunking row: null unless the package is version 2 and has chunking, so the
    // JSON and the text agree.
    if (preview.container.version() != 2 || !chunking)
        return json::null();
    return json::object({{QLatin1String("chunks"), json::number(chunking->chunks)},
                         {QLatin1String("chunkBytes"), json::number(chunking->plain_chunk_bytes)}});
}

QByteArray lowerBoundJson(const std::optional<ProofLowerBound> &bound) {
    if (!bound)
        return json::null();
    return json::object({{QLatin1String("chain"), json::string(bounded(bound->chain))},
                         {QLatin1String("block"), json::number(bound->block)},
                         {QLatin1String("blockHash"), json::string(bounded(bound->block_hash))}});
}

QByteArray recordJson(const std::optional<ProofRecord> &record) {
    // A package with no record gives null for the whole record key.
    if (!record)
        return json::null();
    const ProofManifest &manifest = record->manifest;
    return json::object(
        {{QLatin1String("capturedAt"), json::string(formatCapturedAtUtc(manifest.captured_at))},
         {QLatin1String("ownerAddress"), json::string(bounded(manifest.owner_address))},
         {QLatin1String("deviceKeyClass"), json::string(bounded(manifest.device_key_class))},
         {QLatin1String("lowerBound"), lowerBoundJson(manifest.lower_bound)},
         {QLatin1String("manifestHash"), json::string(bounded(record->manifest_hash))},
         {QLatin1String("chainId"), json::number(record->chain_id)},
         {QLatin1String("contractAddress"), json::string(bounded(record->contract_address))},
         {QLatin1String("anchorTransaction"), json::string(bounded(record->chain_tx_hash))},
         {QLatin1String("anchorBlock"), json::number(record->anchor_block_number)}});
}

} // namespace

QByteArray inspectText(const QString &package, const ProofPackagePreview &preview) {
    // The header rows come first and the record rows after them, in a single table.
    return textTable(headerRows(package, preview) + recordRows(preview.record));
}

QByteArray inspectJson(const QString &package, const ProofPackagePreview &preview) {
    // error is always null here, which keeps the key that inspectFailureJson fills, so a reader
    // can tell success from failure by that key.
    return json::object({{QLatin1String("package"), json::string(package)},
                         {QLatin1String("error"), json::null()},
                         {QLatin1String("version"), json::number(preview.container.version())},
                         {QLatin1String("fingerprint"), json::string(preview.fingerprint)},
                         {QLatin1String("mime"), json::string(bounded(preview.mime))},
                         {QLatin1String("length"), json::number(preview.length)},
                         {QLatin1String("kdf"), kdfJson(preview.container.meta().kdf)},
                         {QLatin1String("chunking"), chunkingJson(preview)},
                         {QLatin1String("record"), recordJson(preview.record)}}) +
           '\n';
}

QByteArray inspectFailureJson(const QString &package, const QString &error) {
    // Only package and error are written; none of the header keys appear for a package that did
    // not open.
    return json::object({{QLatin1String("package"), json::string(package)},
                         {QLatin1String("error"), json::string(error)}}) +
           '\n';
}

} // namespace qvn::cli
