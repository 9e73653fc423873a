#pragma once
// One temporary job of the job list (record EN of the progress text), parsed: a plain record, new on every
// read and owned by the caller.

// The kind of a temporary job.
enum JobType : int {
    JobType_Call = 0, // a person called to a place
    JobType_Date = 1,
    JobType_Work = 2,
};

// The state of a job as its caller set it: the task menu shows dates in states 1 and 2; work jobs keep 0.
enum JobStatue : int {
    JobStatue_None = 0,
    JobStatue_Agreed = 1,  // a date agreed
    JobStatue_Started = 2, // a date the partner has begun
};

struct JobTaskData {
    int placeId = 0;
    // The partner (0 for a work job).
    int uid = 0;
    JobType jobType = JobType_Call;
    JobStatue jobStatue = JobStatue_None;
    // The job's point task is finished.
    bool isComplete = false;
    // Favour added to the partner when the job is paid out.
    int addGoodOption = 0;
};
