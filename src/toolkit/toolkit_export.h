/*
 * Exports toolkit symbols when QVN_TOOLKIT_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(QVN_TOOLKIT_LIBRARY)
#define QVN_TOOLKIT_EXPORT Q_DECL_EXPORT
#else
#define QVN_TOOLKIT_EXPORT Q_DECL_IMPORT
#endif
