// Testery/Common/testing/DAArchiveListing.h
#pragma once
#include <archive.h>
#include <archive_entry.h>
#include <string>
#include <utility>
#include <vector>

// The entries of an archive file (tar, gzip-compressed or not) with their contents, in archive order; empty
// and `ok` false when the file is not a readable archive.
struct DAArchiveListing {
    struct Entry {
        std::string name;
        std::string contents;
        // Set from the entry's own type, so a directory or link is still listed, with this left
        // false.
        bool regular = false;
    };
    bool ok = false;
    std::vector<Entry> entries;

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.name);
        return out;
    }

    static DAArchiveListing read(const std::string& path)
    {
        DAArchiveListing listing;
        struct archive* a = archive_read_new();
        archive_read_support_filter_all(a);
        // Compression is detected for any filter the library supports, but tar is the only
        // container enabled, so a file in another container format does not give a listing with ok
        // true.
        archive_read_support_format_tar(a);
        if (archive_read_open_filename(a, path.c_str(), 16384) != ARCHIVE_OK) {
            archive_read_free(a);
            return listing;
        }
        struct archive_entry* entry = nullptr;
        int status;
        while ((status = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
            Entry e;
            e.name = archive_entry_pathname(entry);
            e.regular = archive_entry_filetype(entry) == AE_IFREG;
            char buffer[8192];
            la_ssize_t n;
            // Zero marks the end of this entry's data and a negative number an error; both end the
            // copying, and what was read so far stays in contents.
            while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
                e.contents.append(buffer, static_cast<size_t>(n));
            listing.entries.push_back(std::move(e));
        }
        // True only when the headers ran out normally. On any other status the entries read before
        // it stay in the list, so check ok before relying on names().
        listing.ok = status == ARCHIVE_EOF;
        archive_read_free(a);
        return listing;
    }
};
