/*
 * Identifies a row by its kind together with its ids, by giving each kind its own struct inside
 * one variant. The static makers build the values, and the defaulted comparisons find two rows
 * equal only when both hold the same alternative with equal fields.
 */
#pragma once

#include "store/Page.h"

#include <QHashFunctions>
#include <QString>

#include <variant>

namespace corvane {

// One row the arrow keys can reach, from the top of the tree down.
struct NavRow {
    struct All {
        bool operator==(const All &) const = default;
    };
    struct PageRow {
        Page page;
        bool operator==(const PageRow &) const = default;
    };
    struct ProjectRow {
        QString id;
        bool operator==(const ProjectRow &) const = default;
    };
    // A folder is known by its name within a project, so equal names in two projects are different
    // rows.
    struct FolderRow {
        QString projectID;
        QString name;
        bool operator==(const FolderRow &) const = default;
    };
    struct AgentRow {
        QString id;
        bool operator==(const AgentRow &) const = default;
    };

    // All comes first, so a default-constructed row holds it.
    std::variant<All, PageRow, ProjectRow, FolderRow, AgentRow> value;

    static NavRow all() { return {All{}}; }
    static NavRow page(Page page) { return {PageRow{page}}; }
    static NavRow project(QString id) { return {ProjectRow{std::move(id)}}; }
    static NavRow folder(QString projectID, QString name) { return {FolderRow{std::move(projectID), std::move(name)}}; }
    static NavRow agent(QString id) { return {AgentRow{std::move(id)}}; }

    bool operator==(const NavRow &) const = default;
};

} // namespace corvane
